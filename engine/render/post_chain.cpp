#include "engine/render/post_chain.h"

#include "engine/render/shaders.h"

#include <algorithm>

namespace engine {

PostChain::~PostChain() {
    release();
    if (empty_vao_) glDeleteVertexArrays(1, &empty_vao_);
}

bool PostChain::init(std::string& error) {
    auto copy = gl::link_program("post copy", shaders::post_vertex, shaders::copy_fragment, error);
    if (!copy) return false;
    copy_ = gl::Program(*copy);
    auto radial = gl::link_program("radial blur", shaders::post_vertex, shaders::radial_blur_fragment, error);
    if (!radial) return false;
    radial_ = gl::Program(*radial);
    auto motion = gl::link_program("motion blur", shaders::post_vertex, shaders::motion_blur_fragment, error);
    if (!motion) return false;
    motion_ = gl::Program(*motion);
    radial_amount_ = radial_.uniform("u_amount");
    motion_amount_ = motion_.uniform("u_amount");
    motion_history_ = motion_.uniform("u_history");
    glUseProgram(motion_.id());
    glUniform1i(motion_.uniform("u_image"), 0);
    glUniform1i(motion_history_, 1);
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

PostChain::Surface PostChain::make_surface(int width, int height, bool with_depth) {
    Surface s;
    glGenTextures(1, &s.texture);
    glBindTexture(GL_TEXTURE_2D, s.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &s.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.texture, 0);
    if (with_depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    return s;
}

void PostChain::release() {
    for (Surface* s : {&scene_, &scratch_, &history_[0], &history_[1]}) {
        if (s->framebuffer) glDeleteFramebuffers(1, &s->framebuffer);
        if (s->texture) glDeleteTextures(1, &s->texture);
        *s = {};
    }
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    depth_ = 0;
    width_ = height_ = 0;
}

void PostChain::resize(int width, int height) {
    if (width == width_ && height == height_) return;
    release();
    width_ = width;
    height_ = height;
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    scene_ = make_surface(width, height, true);
    scratch_ = make_surface(width, height, false);
    history_[0] = make_surface(width, height, false);
    history_[1] = make_surface(width, height, false);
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
    int passes = 0;
    GLuint source = scene_.texture;
    glActiveTexture(GL_TEXTURE0);
    if (amounts.radial_blur > 0) {
        glBindTexture(GL_TEXTURE_2D, source);
        glUseProgram(radial_.id());
        glUniform1f(radial_amount_, amounts.radial_blur);
        const bool last = amounts.motion_blur <= 0;
        pass(radial_, last ? target : scratch_.framebuffer, width, height);
        ++passes;
        if (last) return passes;
        source = scratch_.texture;
    }
    if (amounts.motion_blur > 0) {
        const int next = 1 - current_;
        glActiveTexture(GL_TEXTURE1);
        // No history yet: this frame is its own past.
        glBindTexture(GL_TEXTURE_2D, history_valid_ ? history_[current_].texture : source);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source);
        glUseProgram(motion_.id());
        glUniform1f(motion_amount_, amounts.motion_blur);
        pass(motion_, history_[next].framebuffer, width, height);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glActiveTexture(GL_TEXTURE0);
        current_ = next;
        history_valid_ = true;
        source = history_[next].texture;
        ++passes;
    } else {
        history_valid_ = false;
    }
    glBindTexture(GL_TEXTURE_2D, source);
    pass(copy_, target, width, height);
    glBindTexture(GL_TEXTURE_2D, 0);
    return passes + 1;
}

}  // namespace engine
