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
#include "engine/math/color.h"
#include "engine/platform/pixels.h"

#include <GLES3/gl3.h>

#include <memory>
#include <string>

namespace engine {

class RenderTarget {
public:
    // Needs a current GL context. Null, with the reason, when the size is bad or GL refuses.
    static std::unique_ptr<RenderTarget> create(int width, int height, std::string& error);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    void bind() const;
    static void unbind();
    // Binds it and clears colour and depth.
    void clear(Color colour) const;
    // The colour buffer, top row first.
    [[nodiscard]] Pixels read_pixels() const;

    int width() const { return width_; }
    int height() const { return height_; }
    GLuint framebuffer() const { return framebuffer_; }

private:
    RenderTarget() = default;
    int width_ = 0, height_ = 0;
    GLuint framebuffer_ = 0, colour_ = 0, depth_ = 0;
};

}  // namespace engine
