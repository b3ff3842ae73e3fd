/*
 * Small components through which clip events and menu code drive the animation on their own
 * object. Anim_Event runs its event list or sets canvas opacity and animator speed together, while
 * PlayUIAnim flips the object's tween. The sibling components are looked up on each call.
 */
#include "game/fx/anim_adapters.h"

#include "engine/animation/animator.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/canvas_group.h"
#include "sdk/tween/panel_tween.h"

namespace game {

void Anim_Event::describe(engine::ClassBuilder<Anim_Event>& c) {
    c.field("AnimEvent", &Anim_Event::AnimEvent)
        .method("CallAnimEvent", &Anim_Event::CallAnimEvent)
        .method("PauseAnim", &Anim_Event::PauseAnim)
        .method("ResumeAnim", &Anim_Event::ResumeAnim);
}

void Anim_Event::CallAnimEvent() { AnimEvent.invoke(); }
void Anim_Event::PauseAnim() { set_shown(0); }
void Anim_Event::ResumeAnim() { set_shown(1); }

// The canvas group is optional; the animator is the point of the call.
void Anim_Event::set_shown(float value) {
    // Alpha and speed share one value: 0 hides and freezes, 1 shows and runs. Resuming sets both
    // to 1, whatever they were before the pause.
    if (auto* group = get_component<engine::CanvasGroup>()) group->alpha = value;
    if (auto* animator = get_component<engine::Animator>())
        animator->speed = value;
    else
        engine::log::error("Anim_Event on '{}': no Animator on its object", engine::path_of(game_object()));
}

void PlayUIAnim::describe(engine::ClassBuilder<PlayUIAnim>& c) {
    c.field("delay", &PlayUIAnim::delay).method("PlayAnim", &PlayUIAnim::PlayAnim);
}

// The delay is not waited for here; the caller has to do that before calling. A second call
// toggles the tween back.
void PlayUIAnim::PlayAnim() {
    if (auto* tween = get_component<sdk::PanelTween>())
        tween->toggle();
    else
        engine::log::error("PlayUIAnim on '{}': no PanelTween on its object", engine::path_of(game_object()));
}

}  // namespace game
