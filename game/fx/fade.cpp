/*
 * Covers changes of screen with three independent components. Fade and Fade_Call start a routine
 * on activation and do their switching between its waits, so the order of the steps is the order
 * on screen. FadeImage has no routine: `fadeIn` and `fadeOut` arm it through `begin`, and
 * `on_frame` advances the alpha until the fraction reaches 1.
 */
#include "game/fx/fade.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "engine/ui/image.h"
#include "game/fx/null_safe.h"

namespace game {

void Fade::describe(engine::ClassBuilder<Fade>& c) {
    c.field("FadeIn", &Fade::FadeIn)
        .field("FadeOut", &Fade::FadeOut)
        .field("ObjectsToActivate", &Fade::ObjectsToActivate)
        .field("ObjectsToDeactivate", &Fade::ObjectsToDeactivate)
        .routine("Activate", &Fade::Activate);
}

void Fade::on_activate() {
    // Both panels start hidden, whatever state the scene or an interrupted run left them in.
    set_active(FadeIn, false);
    set_active(FadeOut, false);
    start_routine("Activate");
}

engine::Routine Fade::Activate() {
    set_active(FadeIn, true);
    co_await engine::wait_seconds(2);
    set_active(FadeIn, false);
    // No wait separates hiding one panel, swapping the objects and showing the other, so the
    // change happens in one go. An object in both lists ends inactive, because the deactivation
    // list runs second.
    for (const auto& object : ObjectsToActivate) set_active(object, true);
    for (const auto& object : ObjectsToDeactivate) set_active(object, false);
    set_active(FadeOut, true);
    co_await engine::wait_seconds(2);
    // Being inactive again is what lets a later activation replay the sequence.
    game_object().set_active(false);
}

void Fade_Call::describe(engine::ClassBuilder<Fade_Call>& c) {
    c.field("FadePanel", &Fade_Call::FadePanel)
        .field("fadeEvent", &Fade_Call::fadeEvent)
        .routine("callFade", &Fade_Call::callFade);
}

void Fade_Call::on_activate() {
    if (!FadePanel) engine::log::error("Fade_Call on '{}': FadePanel is not set", engine::path_of(game_object()));
    start_routine("callFade");
}

engine::Routine Fade_Call::callFade() {
    if (FadePanel) FadePanel->toggle();
    co_await engine::wait_seconds(1);
    // The event runs before the second toggle, so its changes happen while the panel is still in
    // its switched state.
    fadeEvent.invoke();
    if (FadePanel) FadePanel->toggle();
}

void FadeImage::describe(engine::ClassBuilder<FadeImage>& c) {
    c.field("initialAlpha", &FadeImage::initialAlpha)
        .field("finalAlpha", &FadeImage::finalAlpha)
        .field("durationOfLerp", &FadeImage::durationOfLerp)
        .field("currentTime", &FadeImage::currentTime)
        .field("isLerping", &FadeImage::isLerping)
        .method("fadeIn", &FadeImage::fadeIn)
        .method("fadeOut", &FadeImage::fadeOut);
}

void FadeImage::fadeIn() { begin(0, 1); }
void FadeImage::fadeOut() { begin(1, 0); }

void FadeImage::begin(float from, float to) {
    currentTime = 0;
    isLerping = true;
    initialAlpha = from;
    finalAlpha = to;
}

void FadeImage::on_frame() {
    if (!isLerping) return;
    engine::Image* image = get_component<engine::Image>();
    if (!image) {
        engine::log::error("FadeImage on '{}': no Image on its object", engine::path_of(game_object()));
        // Disarming here limits the error to one per requested fade instead of one per frame.
        isLerping = false;
        return;
    }
    currentTime += world().time().frame_delta;
    // A duration of zero or less finishes on the first frame. With the default 0.5 s, 0.125 s
    // gives 0.25, so a fade out stands at alpha 0.75.
    const float fraction = durationOfLerp > 0 ? engine::clamp01(currentTime / durationOfLerp) : 1;
    image->color.a = engine::lerp(initialAlpha, finalAlpha, fraction);
    if (fraction >= 1) isLerping = false;
}

}  // namespace game
