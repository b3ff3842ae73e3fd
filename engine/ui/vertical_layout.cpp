#include "engine/ui/vertical_layout.h"

#include "engine/core/game_object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void VerticalLayout::arrange() {
    float top = -padding_top;
    for (GameObject* child : game_object().children()) {
        auto* rect = child->get_component<RectTransform>();
        if (!rect || !child->active_self()) continue;
        // The child's top edge goes to `top`, whatever its pivot and anchors.
        const Rect r = rect->rect();
        const Vec2 at = rect->anchored_position();
        rect->set_anchored_position({at.x, top - (r.min.y + r.size.y)});
        top -= r.size.y + spacing;
    }
}

}  // namespace engine
