// The particle layer's depth: the scene's, at half size, drawn by a program of its own. It
// must be the depth a nearest-texel blit of the scene's depth gives (what the layer used to
// take, so particles in it are hidden where they were), at any size of the scene.

#include "engine/gl/program.h"
#include "engine/render/offscreen_surface.h"
#include "engine/render/particle_layer.h"

#include "tests/support/gl_window.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// Halves one depth texture in two ways and compares the results on the GPU. A nearest blit halves
// the scene's depth into one surface; ParticleLayer::begin halves it into the layer's framebuffer,
// and a same-size blit takes that into a texture the comparing shader can read. Pixels that differ
// come out black and are counted on the CPU. The programs share this vertex shader, which needs no
// buffers: vertex IDs 0, 1 and 2 give corners (-1, -1), (3, -1) and (-1, 3), one triangle over the
// whole viewport.
const char* const fullscreen_vertex = R"(#version 300 es
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// A depth unlike its neighbours' in every pixel, so a texel taken from the wrong place shows.
const char* const scattered_depth = R"(#version 300 es
precision highp float;
precision highp int;
void main() {
    uvec2 p = uvec2(gl_FragCoord.xy);
    uint h = ((p.x * 73856093u) ^ (p.y * 19349663u)) * 2654435761u;
    gl_FragDepth = float(h >> 8) / 16777215.0;
}
)";

// White where the two depth textures hold the same value.
const char* const same_depth = R"(#version 300 es
precision highp float;
uniform highp sampler2D u_a;
uniform highp sampler2D u_b;
out vec4 frag;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    frag = texelFetch(u_a, p, 0).r == texelFetch(u_b, p, 0).r ? vec4(1.0) : vec4(0.0, 0.0, 0.0, 1.0);
}
)";

// Owns a framebuffer and its depth texture, kept as a texture so the comparison can sample it.
// Needs a current GL context from construction to destruction.
struct DepthSurface {
    OffscreenSurface surface;
    GLuint depth = 0;
    DepthSurface(int width, int height) : surface(make_offscreen_surface(width, height, 0)), depth(make_depth_texture(width, height)) {
        attach_depth_texture(surface, depth);
    }
    ~DepthSurface() {
        release_offscreen_surface(surface);
        glDeleteTextures(1, &depth);
    }
};

class ParticleLayerDepth : public testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        ScreenSettings screen;
        screen.width = 32;
        screen.height = 32;
        std::string why;
        window = test_support::open_gl_window(screen, why);
        if (!window) GTEST_SKIP() << "no GLES 3.0 context: " << why;
        std::string error;
        ASSERT_TRUE(layer.init(error)) << error;
        auto fill = gl::link_program("scattered depth", fullscreen_vertex, scattered_depth, error);
        auto compare = gl::link_program("same depth", fullscreen_vertex, same_depth, error);
        ASSERT_TRUE(fill && compare) << error;
        fill_ = gl::Program(*fill);
        compare_ = gl::Program(*compare);
        glUseProgram(compare_.id());
        glUniform1i(compare_.uniform("u_a"), 0);
        glUniform1i(compare_.uniform("u_b"), 1);
        glGenVertexArrays(1, &vao_);
    }
    // GoogleTest calls this even when SetUp skipped or failed; vao_ is then still 0 and no GL
    // function is called.
    void TearDown() override {
        if (vao_) glDeleteVertexArrays(1, &vao_);
    }
    void draw(const gl::Program& program) {
        glUseProgram(program.id());
        glBindVertexArray(vao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // Declared first and so destroyed last: the layer and the programs go while the window still
    // exists.
    std::unique_ptr<Window> window;
    ParticleLayer layer;
    gl::Program fill_, compare_;
    GLuint vao_ = 0;
};

TEST_P(ParticleLayerDepth, IsTheSceneDepthANearestBlitGives) {
    const auto [width, height] = GetParam();
    // Rounds up: 1023 x 575 gives 512 x 288, and 1 x 1 stays 1 x 1 instead of becoming empty.
    const int half_width = (width + 1) / 2, half_height = (height + 1) / 2;
    DepthSurface scene(width, height), blitted(half_width, half_height), copied(half_width, half_height);
    glBindFramebuffer(GL_FRAMEBUFFER, scene.surface.framebuffer);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    // Lets every fragment through whatever the new texture holds. Disabling the test instead would
    // also stop the depth writes.
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    draw(fill_);
    glDepthFunc(GL_LEQUAL);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.surface.framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitted.surface.framebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, half_width, half_height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);

    layer.begin(scene.depth, width, height);
    EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), GL_TRUE);  // the state it found
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LEQUAL);
    // The layer's depth, taken out as it is (the same size: a plain copy).
    GLint layer_framebuffer = 0;
    // Relies on begin leaving the layer's framebuffer bound; the test reaches the layer's depth
    // through this binding.
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &layer_framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(layer_framebuffer));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copied.surface.framebuffer);
    glBlitFramebuffer(0, 0, half_width, half_height, 0, 0, half_width, half_height, GL_DEPTH_BUFFER_BIT, GL_NEAREST);

    glBindFramebuffer(GL_FRAMEBUFFER, copied.surface.framebuffer);
    glViewport(0, 0, half_width, half_height);
    // With the test on, the triangle, at depth 0.5, would be tested against the copied depth and
    // could overwrite it during the comparison.
    glDisable(GL_DEPTH_TEST);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, copied.depth);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, blitted.depth);
    draw(compare_);
    std::vector<std::uint8_t> rgba(std::size_t(half_width) * std::size_t(half_height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, half_width, half_height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    int different = 0;
    for (std::size_t i = 0; i < rgba.size(); i += 4) different += rgba[i] != 255;
    EXPECT_EQ(different, 0) << "of " << half_width * half_height << " pixels";
    // A blit between unlike depth formats copies nothing and only records an error, which would
    // show here.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Odd sizes do not halve exactly: at width 1023 the centre of layer pixel 0 falls at 0.5 * 1023 /
// 512 = 0.999, inside texel 0, while at 1024 it falls at 1.0, on the edge between two texels.
INSTANTIATE_TEST_SUITE_P(SceneSizes, ParticleLayerDepth,
                         testing::Values(std::pair{1024, 576}, std::pair{1280, 720}, std::pair{1023, 575},
                                         std::pair{333, 777}, std::pair{1, 1}));

}  // namespace
}  // namespace engine
