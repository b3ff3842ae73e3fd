/*
 * Keeps a reduced colour and depth target, seeds its depth from the scene so that nearer geometry
 * hides the particles, and composites the result back. Programs and vertex arrays are made once by
 * init(), which must succeed before the first begin(); the surfaces follow the scene's size. In
 * the layer, rgb accumulates light and alpha starts at 1 and shrinks as particles cover the scene,
 * which is what finish() multiplies the scene by.
 */
#include "engine/render/particle_layer.h"

#include "engine/render/shaders.h"

#include <algorithm>

namespace engine {

// release() frees just what depends on the size; the vertex arrays and the buffer outlive a resize
// and go here.
ParticleLayer::~ParticleLayer() {
    release();
    if (empty_vao_) glDeleteVertexArrays(1, &empty_vao_);
    if (quad_vao_) glDeleteVertexArrays(1, &quad_vao_);
    if (quad_vbo_) glDeleteBuffers(1, &quad_vbo_);
}

bool ParticleLayer::init(std::string& error) {
    auto linked = gl::link_program("particle layer", shaders::post_vertex, shaders::layer_fragment, error);
    if (!linked) return false;
    composite_ = gl::Program(*linked);
    glUseProgram(composite_.id());
    glUniform1i(composite_.uniform("u_layer"), 0);
    glGenVertexArrays(1, &empty_vao_);

    auto copy = gl::link_program("particle layer depth", shaders::layer_depth_vertex, shaders::layer_depth_fragment, error);
    if (!copy) return false;
    depth_copy_ = gl::Program(*copy);
    glUseProgram(depth_copy_.id());
    glUniform1i(depth_copy_.uniform("u_depth"), 0);
    // The whole target as a fan of four corners, each with the scene's texture coordinate:
    // the rectangle a nearest-texel blit draws, which picks the same texels.
    const float corners[] = {-1, -1, 0, 0, 1, -1, 1, 0, 1, 1, 1, 1, -1, 1, 0, 1};
    glGenVertexArrays(1, &quad_vao_);
    glGenBuffers(1, &quad_vbo_);
    glBindVertexArray(quad_vao_);
    glBindBuffer(GL_ARRAY_BUFFER, quad_vbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Four floats a corner, position first and texture coordinate second; stride 0 means tightly
    // packed, so the 16 floats give 4 vertices.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
}

void ParticleLayer::release() {
    release_offscreen_surface(surface_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    depth_ = 0;
    width_ = height_ = 0;
}

// An unchanged size keeps the surfaces, so this is cheap to call each frame. The depth buffer
// comes before the surface because the surface attaches it on creation.
void ParticleLayer::resize(int width, int height) {
    if (width == width_ && height == height_) return;
    release();
    width_ = width;
    height_ = height;
    depth_ = make_depth_buffer(width, height);
    surface_ = make_offscreen_surface(width, height, depth_);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// The scene's depth at half size, nearest texel: drawn rather than blitted, as a software
// renderer's first depth blit compiles for some 40 ms, a program of its own for under 10.
void ParticleLayer::begin(GLuint scene_depth, int width, int height) {
    // Halves rounding up, so an odd last row or column is still covered: 1281 × 721 gives 641 ×
    // 361.
    make(width, height);
    GLint depth_func = GL_LESS;
    GLboolean depth_mask = GL_TRUE;
    glGetIntegerv(GL_DEPTH_FUNC, &depth_func);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
    const bool blend = glIsEnabled(GL_BLEND), cull = glIsEnabled(GL_CULL_FACE), depth_test = glIsEnabled(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, surface_.framebuffer);
    glViewport(0, 0, width_, height_);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // GL writes no depth while the depth test is off, so the test is enabled and GL_ALWAYS lets
    // each fragment through.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    glDepthMask(GL_TRUE);
    glUseProgram(depth_copy_.id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene_depth);
    glBindVertexArray(quad_vao_);
    glDrawArrays(GL_TRIANGLE_FAN, 0, 4);
    glBindVertexArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Colour writes must be back on before the clear below, since glClear obeys the colour mask.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthFunc(GLenum(depth_func));
    glDepthMask(depth_mask);
    if (blend) glEnable(GL_BLEND);
    if (cull) glEnable(GL_CULL_FACE);
    if (!depth_test) glDisable(GL_DEPTH_TEST);
    // Nothing added, all of the scene let through.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void ParticleLayer::blend(bool additive) {
    // Adding light leaves alpha alone. Covering multiplies it by one minus the particle's alpha:
    // two particles of alpha 0.5 take it from 1 to 0.5 to 0.25, so a quarter of the scene shows
    // through.
    if (additive)
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    else
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
}

void ParticleLayer::finish(GLuint scene, int width, int height, Box box) {
    glBindFramebuffer(GL_FRAMEBUFFER, scene);
    glViewport(0, 0, width, height);
    const int x0 = std::clamp(box.x0, 0, width), y0 = std::clamp(box.y0, 0, height);
    const int x1 = std::clamp(box.x1, 0, width), y1 = std::clamp(box.y1, 0, height);
    // An empty box skips the composite, but the scene is already bound with its viewport, as
    // callers expect.
    if (x1 <= x0 || y1 <= y0) return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(x0, y0, x1 - x0, y1 - y0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // scene × what is let through + what the layer adds; the scene's alpha stays.
    glBlendFuncSeparate(GL_ONE, GL_SRC_ALPHA, GL_ZERO, GL_ONE);
    glUseProgram(composite_.id());
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, surface_.texture);
    gl::draw_fullscreen_triangle(empty_vao_);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_SCISSOR_TEST);
    // Depth testing ends up on, and blending stays on with the composite's function, whatever they
    // were before the call.
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
