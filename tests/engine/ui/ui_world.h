#pragma once
// A world with one canvas and helpers to lay out rectangles and touch the screen.

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_input.h"

#include <string>

namespace test {

struct Box {
    engine::Vec2 anchor_min{0.5f, 0.5f};
    engine::Vec2 anchor_max{0.5f, 0.5f};
    engine::Vec2 pivot{0.5f, 0.5f};
    engine::Vec2 position;
    engine::Vec2 size_delta{100, 100};
};

// A fixed-size box with its bottom left corner at `min` in its parent (anchored bottom left).
inline Box at(engine::Vec2 min, engine::Vec2 size) { return {{0, 0}, {0, 0}, {0, 0}, min, size}; }

class UiWorld {
public:
    explicit UiWorld(int width = 1024, int height = 576) {
        world.screen().width = width;
        world.screen().height = height;
        canvas = &world.create("Canvas").add_component<engine::Canvas>();
    }

    engine::RectTransform& rect(const std::string& name, const Box& box, engine::GameObject* parent = nullptr) {
        auto& o = world.create(name, parent ? parent : &canvas->game_object());
        auto& rt = o.add_component<engine::RectTransform>();
        rt.anchor_min = box.anchor_min;
        rt.anchor_max = box.anchor_max;
        rt.pivot = box.pivot;
        rt.size_delta = box.size_delta;
        rt.set_anchored_position(box.position);
        return rt;
    }
    engine::Image& image(const std::string& name, const Box& box, engine::GameObject* parent = nullptr) {
        return rect(name, box, parent).game_object().add_component<engine::Image>();
    }

    // One frame with the pointer at a screen point, held or not.
    void pointer(engine::Vec2 pixels, bool held) {
        world.input().pointer_position = pixels;
        world.input().pointer_held = held;
        world.step(1.0f / 60);
    }
    void tap(engine::Vec2 pixels) {
        pointer(pixels, true);
        pointer(pixels, false);
    }
    engine::GameObject* picked(engine::Vec2 pixels) const {
        auto hit = engine::UiInput::pick(world, pixels);
        return hit.image ? &hit.image->game_object() : nullptr;
    }

    engine::World world;
    engine::Canvas* canvas = nullptr;
};

}  // namespace test
