#pragma once
// RectTransform: where a UI object sits inside its parent's rectangle.
//
// The anchors (0..1 across the parent's rectangle) pick a reference area in the parent; the
// object's size is that area's size plus `size_delta`, and its pivot (0..1 across its own
// rectangle) sits at the anchor reference point plus the anchored position. Equal anchors
// give a fixed-size box; anchors 0 and 1 stretch it with the parent.
//
// The object's Transform keeps the rest of the pose, so one pose serves scripts and layout
// alike: local_position x and y are the anchored position (scene key "position"),
// local_scale x and y scale the rectangle about its pivot, and local_rotation turns it
// (seen straight on: a turn about z spins it, tilts about x or y narrow it).
//
// The parent rectangle is the parent object's RectTransform, or the canvas when the parent
// holds the Canvas. A parent with neither passes its own parent's rectangle on, moved by
// its transform. An object that holds a Canvas is the canvas rectangle itself.

#include "engine/core/component.h"
#include "engine/ui/rect.h"

#include <array>
#include <optional>

namespace engine {

class Canvas;

class RectTransform : public Component {
public:
    static constexpr std::string_view class_name = "RectTransform";
    static void describe(ClassBuilder<RectTransform>& c) {
        c.field("anchor_min", &RectTransform::anchor_min)
            .field("anchor_max", &RectTransform::anchor_max)
            .field("pivot", &RectTransform::pivot)
            .field("size_delta", &RectTransform::size_delta);
    }

    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size_delta{100, 100};

    Vec2 anchored_position() const;
    void set_anchored_position(Vec2 position);

    // The rectangle in the object's own frame (pivot at the origin, before its own scale).
    Rect rect() const;
    Vec2 size() const { return rect().size; }
    // Changes size_delta so that the rectangle has this size under the current anchors.
    void set_size(Vec2 size);

    // From the object's own frame to canvas units (identity when not under a canvas).
    Affine2 to_canvas() const;
    // Bottom left, top left, top right, bottom right, in canvas units.
    std::array<Vec2, 4> canvas_corners() const;
    // The axis-aligned bounds of the corners.
    Rect canvas_bounds() const;
    // Where a canvas point lies across the rectangle: (0, 0) bottom left, (1, 1) top right
    // (outside is below 0 or above 1). None when the rectangle is squashed flat.
    std::optional<Vec2> normalized_point(Vec2 canvas_point) const;
    bool contains_canvas_point(Vec2 canvas_point) const;
    bool contains_screen_point(Vec2 pixels) const;

    // The canvas this rectangle lays out in (the nearest one above or on its object).
    Canvas* canvas() const;
};

// An object's frame and rectangle, in canvas units.
struct Placement {
    Affine2 to_canvas;
    Rect rect;  // in the object's own frame
};

// None when the object is under no canvas.
std::optional<Placement> placement_of(const GameObject& object);
// A child's placement from its parent's: one step of a walk down the tree.
Placement place_child(const Placement& parent, const GameObject& child);

}  // namespace engine
