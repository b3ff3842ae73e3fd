#include "engine/render/particle_layer.h"

#include "engine/render/shaders.h"

#include <algorithm>

namespace engine {

ParticleLayer::~ParticleLayer() {
    release();
    if (empty_vao_) glDeleteVertexArrays(1, &empty_vao_);
}

bool ParticleLayer::init(std::string& error) {
    auto linked = gl::link_program("particle layer", shaders::post_vertex, shaders::layer_fragment, error);
    if (!linked) return false;
    composite_ = gl::Program(*linked);
    glUseProgram(composite_.id());
    glUniform1i(composite_.uniform("u_layer"), 0);
    glGenVertexArrays(1, &empty_vao_);
    return true;
}

void ParticleLayer::release() {
    release_offscreen_surface(surface_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    depth_ = 0;
    width_ = height_ = 0;
}

void ParticleLayer::resize(int width, int height) {
    if (width == width_ && height == height_) return;
    release();
    width_ = width;
    height_ = height;
    depth_ = make_depth_buffer(width, height);
    surface_ = make_offscreen_surface(width, height, depth_);
    glBindTexture(GL_TEXTURE_2D, 0);
}

void ParticleLayer::begin(GLuint scene, int width, int height) {
    resize((width + 1) / 2, (height + 1) / 2);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, surface_.framebuffer);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width_, height_, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, surface_.framebuffer);
    glViewport(0, 0, width_, height_);
    // Nothing added, all of the scene let through.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

void ParticleLayer::blend(bool additive) {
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
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine
