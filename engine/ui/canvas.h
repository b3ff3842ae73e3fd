#pragma once
// Canvas: the root of a UI tree. Its area is the screen, measured in canvas units: the
// reference resolution of 1024 x 576 scaled by one factor to the screen of World::screen().
//
// Scale rule: the largest factor that still shows the whole reference area, i.e.
// min(width / 1024, height / 576). A 16:9 screen is exactly 1024 x 576 units; a wider phone
// gets extra width, a 4:3 tablet extra height, so nothing laid out for the reference size is
// ever cut off. Canvases are stacked by sort order (higher on top; equal orders in the
// order they joined the world).

#include "engine/core/component.h"
#include "engine/ui/rect.h"

namespace engine {

class Canvas : public Component {
public:
    static constexpr std::string_view class_name = "Canvas";
    static void describe(ClassBuilder<Canvas>& c) { c.field("sort_order", &Canvas::sort_order); }

    static constexpr Vec2 reference_resolution{1024, 576};

    int sort_order = 0;

    // Screen pixels per canvas unit.
    float scale_factor() const;
    // The whole screen in canvas units, origin bottom left.
    Vec2 size() const;
    Rect rect() const { return {{0, 0}, size()}; }
    Vec2 screen_to_canvas(Vec2 pixels) const { return pixels / scale_factor(); }
    Vec2 canvas_to_screen(Vec2 units) const { return units * scale_factor(); }
};

}  // namespace engine
