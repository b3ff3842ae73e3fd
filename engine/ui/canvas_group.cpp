/*
 * Walks from an object up to its root and folds the enabled canvas groups on the way into one
 * answer.
 */
#include "engine/ui/canvas_group.h"

#include "engine/math/mathf.h"

namespace engine {

namespace {

// When no group is visited, the callers keep their starting value: alpha 1, or true.
template <class F>
void for_each_group(const GameObject& object, F&& visit) {
    for (const GameObject* o = &object; o; o = o->parent())
        for (const CanvasGroup* g : o->get_components<CanvasGroup>())
            if (g->enabled()) visit(*g);
}

}  // namespace

float group_alpha(const GameObject& object) {
    float alpha = 1;
    // Clamped before multiplying: alphas of 0.5 and 3 give 0.5.
    for_each_group(object, [&](const CanvasGroup& g) { alpha *= clamp01(g.alpha); });
    return alpha;
}

bool group_interactable(const GameObject& object) {
    bool all = true;
    for_each_group(object, [&](const CanvasGroup& g) { all = all && g.interactable; });
    return all;
}

bool group_blocks_raycasts(const GameObject& object) {
    bool all = true;
    for_each_group(object, [&](const CanvasGroup& g) { all = all && g.blocks_raycasts; });
    return all;
}

}  // namespace engine
