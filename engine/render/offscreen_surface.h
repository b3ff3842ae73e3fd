#pragma once
// The offscreen surfaces the post effects and the particle layer draw into: an RGBA8 colour
// texture (filtered linearly, clamped at the edges) with its framebuffer, and a 24-bit depth
// renderbuffer, or texture, that one or more of them share. The GL context must be current.

#include <GLES3/gl3.h>

namespace engine {

struct OffscreenSurface {
    GLuint texture = 0, framebuffer = 0;
};

// Leaves the texture and the framebuffer bound; `depth` 0: no depth attached.
OffscreenSurface make_offscreen_surface(int width, int height, GLuint depth);
// The colour texture alone, for a framebuffer of the caller's; left bound.
GLuint make_surface_texture(int width, int height);
GLuint make_depth_buffer(int width, int height);
// A depth texture to attach instead, read back nearest texel (the particle layer reads the
// scene's); leaves it bound.
GLuint make_depth_texture(int width, int height);
void attach_depth_texture(const OffscreenSurface& s, GLuint depth);
void release_offscreen_surface(OffscreenSurface& s);

}  // namespace engine
