#include "engine/render/render_target.h"

#include <algorithm>
#include <cstring>

namespace engine {

int RenderTarget::largest_side(Parts parts) {
    GLint renderbuffer = 0, texture = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
    return parts.texture ? std::min(renderbuffer, texture) : renderbuffer;
}

std::unique_ptr<RenderTarget> RenderTarget::create(int width, int height, std::string& error) {
    return create(width, height, Parts{}, error);
}

std::unique_ptr<RenderTarget> RenderTarget::create(int width, int height, Parts parts, std::string& error) {
    const GLint largest = largest_side(parts);
    if (width <= 0 || height <= 0 || width > largest || height > largest) {
        error = "render target: " + std::to_string(width) + " × " + std::to_string(height) +
                " is not a size this GL can draw (1 to " + std::to_string(largest) + " a side)";
        return nullptr;
    }
    std::unique_ptr<RenderTarget> t(new RenderTarget);
    t->width_ = width;
    t->height_ = height;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &t->framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, t->framebuffer_);
    if (parts.texture) {
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        glGenTextures(1, &t->texture_);
        glBindTexture(GL_TEXTURE_2D, t->texture_);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, GLuint(bound));
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->texture_, 0);
    } else {
        glGenRenderbuffers(1, &t->colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, t->colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t->colour_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (parts.depth ? !t->add_depth(error) : !t->complete(error)) return nullptr;
    return t;
}

bool RenderTarget::complete(std::string& error) const {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    if (status == GL_FRAMEBUFFER_COMPLETE) return true;
    error = "render target: the framebuffer is incomplete (status " + std::to_string(status) + ")";
    return false;
}

bool RenderTarget::add_depth(std::string& error) {
    if (depth_) return true;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width_, height_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return complete(error);
}

void RenderTarget::drop_depth() {
    if (!depth_) return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteRenderbuffers(1, &depth_);
    depth_ = 0;
}

RenderTarget::~RenderTarget() {
    glDeleteFramebuffers(1, &framebuffer_);
    if (colour_) glDeleteRenderbuffers(1, &colour_);
    if (texture_) glDeleteTextures(1, &texture_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
}

void RenderTarget::bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, width_, height_);
}

void RenderTarget::unbind() { glBindFramebuffer(GL_FRAMEBUFFER, 0); }

void RenderTarget::bind_rows(int top, int count) const {
    bind();
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, height_ - top - count, width_, count);  // GL counts rows from the bottom
}

void RenderTarget::end_rows() { glDisable(GL_SCISSOR_TEST); }

void RenderTarget::clear(Color colour) const {
    bind();
    glDepthMask(GL_TRUE);
    glClearColor(colour.r, colour.g, colour.b, colour.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

Pixels RenderTarget::read_pixels() const {
    Pixels picture;
    picture.width = width_;
    picture.height = height_;
    picture.rgba.resize(std::size_t(width_) * std::size_t(height_) * 4);
    read_rows(0, height_, picture);
    return picture;
}

void RenderTarget::read_rows(int top, int count, Pixels& picture, int picture_top) const {
    count = std::min(count, height_ - top);
    const std::size_t row = std::size_t(width_) * 4;
    if (top < 0 || picture_top < 0 || count <= 0 || picture.width != width_ ||
        picture.rgba.size() < std::size_t(picture_top + count) * row)
        return;
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::uint8_t* first = &picture.rgba[std::size_t(picture_top) * row];
    glReadPixels(0, height_ - top - count, width_, count, GL_RGBA, GL_UNSIGNED_BYTE, first);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    // GL counts rows from the bottom; pictures from the top.
    std::vector<std::uint8_t> swap(row);
    for (int y = 0; y < count / 2; ++y) {
        std::uint8_t* a = first + std::size_t(y) * row;
        std::uint8_t* b = first + std::size_t(count - 1 - y) * row;
        std::memcpy(swap.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, swap.data(), row);
    }
}

}  // namespace engine
