/*
 * Flattens the world's canvases into one back-to-front list of images and texts. collect_ui()
 * sorts the canvases and walks each tree, passing placement and extra alpha from parent to child;
 * the items carry their own transform to pixels and final color. screen_corners() turns an item's
 * rectangle into screen points.
 */
#include "engine/ui_draw/ui_draw_list.h"

#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include <algorithm>

namespace engine {

namespace {

struct Walk {
    const ObjectAlpha& extra_alpha;
    float scale;
    std::vector<UiDrawItem>& out;

    void visit(const GameObject& o, const Placement& p, float alpha) {
        if (!o.active_in_hierarchy()) return;
        // Multiplies down the tree: 0.5 on a panel and 0.5 on its child leave the child at 0.25.
        if (extra_alpha) alpha *= std::clamp(extra_alpha(o), 0.0f, 1.0f);
        Affine2 to_screen = p.to_canvas;
        to_screen.x_axis *= scale;
        to_screen.y_axis *= scale;
        // The origin is in canvas units too: 100 units at scale 1.5 land on pixel 150.
        to_screen.origin *= scale;
        for (const Image* image : o.get_components<Image>()) {
            if (!image->is_active_and_enabled()) continue;
            if (image->type == ImageType::filled && image->fill_amount() <= 0) continue;
            Color c = image->visible_color();
            c.a *= alpha;
            if (c.a > 0) out.push_back({image, nullptr, to_screen, p.rect, c, scale});
        }
        for (const Text* text : o.get_components<Text>()) {
            if (!text->is_active_and_enabled() || text->text.empty()) continue;
            Color c = text->color;
            // Group alpha goes into this item's color only, not into the alpha handed to the
            // children.
            c.a *= group_alpha(o) * alpha;
            if (c.a > 0) out.push_back({nullptr, text, to_screen, p.rect, c, scale});
        }
        // A child with its own canvas is left to that canvas's walk, or it would be drawn twice.
        for (const GameObject* child : o.children())
            if (!child->get_component<Canvas>()) visit(*child, place_child(p, *child), alpha);
    }
};

// The extra alpha of everything above a canvas's object.
float alpha_above(const GameObject& o, const ObjectAlpha& extra_alpha) {
    // Starts at the parent, since visit() applies the object's own factor.
    float alpha = 1;
    if (extra_alpha)
        for (const GameObject* a = o.parent(); a; a = a->parent()) alpha *= std::clamp(extra_alpha(*a), 0.0f, 1.0f);
    return alpha;
}

}  // namespace

std::vector<UiDrawItem> collect_ui(const World& world, const ObjectAlpha& extra_alpha) {
    auto canvases = world.find_all<Canvas>();
    // Stable, so canvases of equal sort order keep the order find_all gave.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sort_order < b->sort_order; });
    std::vector<UiDrawItem> out;
    for (const Canvas* canvas : canvases) {
        const GameObject& root = canvas->game_object();
        Walk walk{extra_alpha, canvas->scale_factor(), out};
        walk.visit(root, {{}, canvas->rect()}, alpha_above(root, extra_alpha));
    }
    return out;
}

// Each corner is mapped on its own, so a rotated item gives a rotated quad, not a bounding box.
std::array<Vec2, 4> screen_corners(const UiDrawItem& item) {
    const Rect& r = item.rect;
    const Affine2& m = item.to_screen;
    return {m.apply(r.min), m.apply({r.min.x, r.max().y}), m.apply(r.max()), m.apply({r.max().x, r.min.y})};
}

}  // namespace engine
