#pragma once
// CanvasGroup: settings for a whole UI subtree. Alphas multiply down the tree; a group that
// is not interactable switches off every button, slider and scroll bar below it; a group
// that does not block raycasts lets the pointer through every touch target below it.
// Only enabled groups count.

#include "engine/core/component.h"

namespace engine {

class CanvasGroup : public Component {
public:
    static constexpr std::string_view class_name = "CanvasGroup";
    static void describe(ClassBuilder<CanvasGroup>& c) {
        c.field("alpha", &CanvasGroup::alpha)
            .field("interactable", &CanvasGroup::interactable)
            .field("blocks_raycasts", &CanvasGroup::blocks_raycasts);
    }

    float alpha = 1;  // 0..1 (values outside count as the nearest end)
    bool interactable = true;
    bool blocks_raycasts = true;
};

// The object's groups and those of its ancestors, combined.
float group_alpha(const GameObject& object);
bool group_interactable(const GameObject& object);
bool group_blocks_raycasts(const GameObject& object);

}  // namespace engine
