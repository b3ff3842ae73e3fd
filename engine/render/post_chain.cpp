#include "engine/render/post_chain.h"

#include "engine/render/offscreen_surface.h"
#include "engine/render/shaders.h"

#include <algorithm>
#include <string>

namespace engine {

PostChain::~PostChain() {
    release();
    if (empty_vao_) glDeleteVertexArrays(1, &empty_vao_);
}

bool PostChain::init(std::string& error) {
    auto copy = gl::link_program("post copy", shaders::post_vertex, shaders::copy_fragment, error);
    if (!copy) return false;
    copy_ = gl::Program(*copy);
    for (int i = 0; i < 4; ++i) {
        const std::string source = std::string("#version 300 es\n#define RADIAL ") + std::to_string(i & 1) +
                                   "\n#define MOTION " + std::to_string(i >> 1) + "\n" + shaders::post_fragment;
        auto effects = gl::link_program("post effects", shaders::post_vertex, source.c_str(), error);
        if (!effects) return false;
        Effects& e = effects_[i];
        e.program = gl::Program(*effects);
        e.radial_amount = e.program.uniform("u_radial");
        e.motion_amount = e.program.uniform("u_motion");
        e.pixels = e.program.uniform("u_pixels");
        e.frag_offset = e.program.uniform("u_frag_offset");
        glUseProgram(e.program.id());
        glUniform1i(e.program.uniform("u_image"), 0);
        glUniform1i(e.program.uniform("u_history"), 1);
    }
    glGenVertexArrays(1, &empty_vao_);
    return true;
}

PostChain::Amounts PostChain::gather(const std::vector<PostEffectRequest>& requests) {
    Amounts a;
    for (const PostEffectRequest& r : requests) {
        if (!(r.amount > 0)) continue;  // NaN and negatives count as off
        if (r.kind == PostEffectKind::motion_blur) a.motion_blur = std::max(a.motion_blur, std::min(r.amount, 0.85f));
        if (r.kind == PostEffectKind::radial_blur) a.radial_blur = std::max(a.radial_blur, std::min(r.amount, 1.0f));
    }
    return a;
}

void PostChain::release() {
    for (OffscreenSurface* s : {&scene_, &history_[0], &history_[1]}) release_offscreen_surface(*s);
    if (depth_) glDeleteTextures(1, &depth_);
    depth_ = 0;
    width_ = height_ = 0;
}

void PostChain::resize(int width, int height) {
    if (width == width_ && height == height_) return;
    release();
    width_ = width;
    height_ = height;
    depth_ = make_depth_texture(width, height);
    scene_ = make_offscreen_surface(width, height, 0);
    attach_depth_texture(scene_, depth_);
    history_[0] = make_offscreen_surface(width, height, 0);
    history_[1] = make_offscreen_surface(width, height, 0);
    history_valid_ = false;
}

GLuint PostChain::begin(int width, int height) {
    resize(width, height);
    return scene_.framebuffer;
}

void PostChain::pass(const gl::Program& program, GLuint framebuffer, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glViewport(0, 0, width, height);
    glUseProgram(program.id());
    gl::draw_fullscreen_triangle(empty_vao_);
}

int PostChain::finish(const Amounts& amounts, GLuint target, int width, int height) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    const bool motion = amounts.motion_blur > 0;
    const GLuint scene = scene_.texture;
    // No history yet: this frame is its own past, so nothing is blended in (it still becomes
    // the history).
    const bool blend = motion && history_valid_;
    const int next = 1 - current_;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, blend ? history_[current_].texture : scene);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene);
    const Effects& e = effects_[(amounts.radial_blur > 0 ? 1 : 0) + (blend ? 2 : 0)];
    glUseProgram(e.program.id());
    glUniform1f(e.radial_amount, amounts.radial_blur);
    glUniform1f(e.motion_amount, amounts.motion_blur);
    glUniform2f(e.pixels, float(width), float(height));
    glUniform2f(e.frag_offset, 0.0f, 0.0f);
    pass(e.program, motion ? history_[next].framebuffer : target, width, height);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    if (!motion) {
        history_valid_ = false;
        glBindTexture(GL_TEXTURE_2D, 0);
        return 1;
    }
    current_ = next;
    history_valid_ = true;
    // A copy pass, not a blit: on the software renderer a blit is some 0.2 ms a frame cheaper,
    // but its first use compiles for 25-40 ms, in the frame the race launches.
    glBindTexture(GL_TEXTURE_2D, history_[next].texture);
    pass(copy_, target, width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
    return 2;
}

// Each of finish()'s passes once, into the surface it draws into (a software renderer compiles
// a program for each kind of surface it draws into), where the caller's scissor allows.
void PostChain::warm_up(int step, GLuint target, int width, int height) {
    resize(width, height);
    if (step <= 0 || step >= warm_steps) return;
    struct Pass {
        const gl::Program& program;
        GLuint framebuffer;
    };
    const Pass passes[] = {
        {effects_[1].program, target},                // radial blur alone, straight out
        {copy_, target},                              // the history copied out
        {effects_[1].program, history_[0].framebuffer},  // a first frame of motion blur, with radial blur
        {effects_[3].program, history_[0].framebuffer},  // and the ones after it
        {effects_[0].program, history_[0].framebuffer},  // the same without radial blur
        {effects_[2].program, history_[0].framebuffer},
    };
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, history_[1].texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, step == 2 ? history_[1].texture : scene_.texture);
    const Pass& p = passes[step - 1];
    pass(p.program, p.framebuffer, width, height);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    history_valid_ = false;
}

// A frame drawn again has no past of its size: it blends nothing in and keeps no history.
int PostChain::apply_once(const Amounts& amounts, GLuint scene, int width, int height, int offset_y) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, scene);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, scene);
    const Effects& e = effects_[amounts.radial_blur > 0 ? 1 : 0];
    glUseProgram(e.program.id());
    glUniform1f(e.radial_amount, amounts.radial_blur);
    glUniform1f(e.motion_amount, 0.0f);
    glUniform2f(e.pixels, float(width), float(height));
    glUniform2f(e.frag_offset, 0.0f, float(offset_y));
    glViewport(0, -offset_y, width, height);
    gl::draw_fullscreen_triangle(empty_vao_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, 0);
    return 1;
}

}  // namespace engine
