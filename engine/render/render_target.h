#pragma once
// RenderTarget: an offscreen colour + depth framebuffer of any size (4× screenshots, tests).
//
//   auto target = RenderTarget::create(4096, 2304, error);
//   target->bind();                  // later draws land in it, viewport set to its size
//   target->clear(colour);           // (binds too)
//   renderer->draw(world, 4096, 2304);
//   Pixels picture = target->read_pixels();
//   target->unbind();                // back to the default framebuffer

#include "engine/math/color.h"
#include "engine/platform/pixels.h"

#include <GLES3/gl3.h>

#include <memory>
#include <string>

namespace engine {

class RenderTarget {
public:
    struct Parts {
        bool depth = true;      // a depth buffer
        bool texture = false;   // the colour in a texture, to be sampled (else a renderbuffer)
    };
    // Needs a current GL context. Null, with the reason, when the size is bad or GL refuses.
    static std::unique_ptr<RenderTarget> create(int width, int height, std::string& error);
    static std::unique_ptr<RenderTarget> create(int width, int height, Parts parts, std::string& error);
    // The largest width and height GL draws a target of these parts at.
    static int largest_side(Parts parts);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    void bind() const;
    static void unbind();
    // Binds it with drawing held to rows `top` to `top + count`, counted from the top (a
    // scissor rectangle: a large picture drawn a band at a time); end_rows() lets go of it.
    void bind_rows(int top, int count) const;
    static void end_rows();
    // A depth buffer added to a target made without one, or let go while the target stays
    // (a large target's parts made a frame apart, and its depth freed once no longer needed).
    [[nodiscard]] bool add_depth(std::string& error);
    void drop_depth();
    // Binds it and clears colour and depth.
    void clear(Color colour) const;
    // The colour buffer, top row first.
    [[nodiscard]] Pixels read_pixels() const;
    // Rows `top` to `top + count` (counted from the top) into the same rows of `picture`, of
    // this target's width and with room for them: a large picture read back a strip at a time.
    void read_rows(int top, int count, Pixels& picture) const { read_rows(top, count, picture, top); }
    // The same into rows `picture_top` on of `picture` (a target holding a band of it).
    void read_rows(int top, int count, Pixels& picture, int picture_top) const;

    int width() const { return width_; }
    int height() const { return height_; }
    GLuint framebuffer() const { return framebuffer_; }
    GLuint texture() const { return texture_; }  // 0 unless Parts::texture
    bool has_depth() const { return depth_ != 0; }

private:
    RenderTarget() = default;
    [[nodiscard]] bool complete(std::string& error) const;
    int width_ = 0, height_ = 0;
    GLuint framebuffer_ = 0, colour_ = 0, texture_ = 0, depth_ = 0;
};

}  // namespace engine
