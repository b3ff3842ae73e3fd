/*
 * Allocates and frees the colour textures, depth storage and framebuffers used for drawing off
 * screen. Colour and depth textures come from one helper, so they share their clamping and differ
 * in format and filter. A surface attaches the depth it is given but keeps no record of it, so
 * whoever made the depth must delete it.
 */
#include "engine/render/offscreen_surface.h"

namespace engine {

namespace {

// Reserves level 0 without filling it. The minifying filter has to be set: GL's default expects
// mipmaps, and with a single level the texture would be incomplete.
GLuint make_texture(int width, int height, GLint internal, GLenum format, GLenum type, GLint filter) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internal, width, height, 0, format, type, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

}  // namespace

GLuint make_surface_texture(int width, int height) {
    return make_texture(width, height, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR);
}

OffscreenSurface make_offscreen_surface(int width, int height, GLuint depth) {
    OffscreenSurface s;
    s.texture = make_surface_texture(width, height);
    glGenFramebuffers(1, &s.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.texture, 0);
    if (depth) glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    return s;
}

// Clears the names afterwards, so releasing a surface twice, or one never made, does nothing.
void release_offscreen_surface(OffscreenSurface& s) {
    if (s.framebuffer) glDeleteFramebuffers(1, &s.framebuffer);
    if (s.texture) glDeleteTextures(1, &s.texture);
    s = {};
}

GLuint make_depth_buffer(int width, int height) {
    GLuint depth = 0;
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    return depth;
}

GLuint make_depth_texture(int width, int height) {
    // GLES 3 cannot filter depth linearly when it is read without comparison; GL_LINEAR would make
    // the texture incomplete.
    return make_texture(width, height, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, GL_NEAREST);
}

void attach_depth_texture(const OffscreenSurface& s, GLuint depth) {
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
}

}  // namespace engine
