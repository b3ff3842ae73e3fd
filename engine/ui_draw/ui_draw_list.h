#pragma once
// What the UI draws this frame, in order, without GL: every active, enabled canvas by sort
// order (then the order canvases joined the world), and down each canvas's tree depth
// first, an object's images and texts before its children, siblings in order — the order in
// which UiInput::pick finds the topmost touch target, so what is drawn on top is what a
// finger hits. A canvas below another object's tree is drawn as its own canvas.

#include "engine/core/world.h"
#include "engine/math/color.h"
#include "engine/ui/rect.h"

#include <functional>
#include <vector>

namespace engine {

class Image;
class Text;

// An extra alpha of an object's own (a panel's openness, say) that multiplies down its
// subtree like a canvas group. Null: none.
using ObjectAlpha = std::function<float(const GameObject&)>;

struct UiDrawItem {
    const Image* image = nullptr;  // one of the two
    const Text* text = nullptr;
    Affine2 to_screen;             // from the object's frame to screen pixels (y up)
    Rect rect;                     // the rectangle in the object's frame
    Color color;                   // straight alpha, canvas groups and extra alpha applied
    float pixels_per_unit = 1;     // the canvas's scale factor
};

// Items with nothing to show (alpha 0, an empty fill or text) are left out.
std::vector<UiDrawItem> collect_ui(const World& world, const ObjectAlpha& extra_alpha = {});

// The four corners of an item's rectangle on screen: bottom left, top left, top right, bottom right.
std::array<Vec2, 4> screen_corners(const UiDrawItem& item);

}  // namespace engine
