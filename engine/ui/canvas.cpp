#include "engine/ui/canvas.h"

#include "engine/core/world.h"

#include <algorithm>

namespace engine {

namespace {

// A screen always has at least one pixel each way, so the factor never divides by zero.
Vec2 screen_pixels(World& world) {
    const ScreenSettings& screen = world.screen();
    return {float(std::max(1, screen.width)), float(std::max(1, screen.height))};
}

}  // namespace

float Canvas::scale_factor() const {
    const Vec2 pixels = screen_pixels(world());
    return std::min(pixels.x / reference_resolution.x, pixels.y / reference_resolution.y);
}

Vec2 Canvas::size() const { return screen_pixels(world()) / scale_factor(); }

}  // namespace engine
