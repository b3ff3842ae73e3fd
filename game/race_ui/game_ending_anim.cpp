/*
 * Plays the ending as a chain: a first routine shows `car` and raises isLerping, on_frame then
 * fills the text image, and a second routine shows `car2`, hides the image and opens the end
 * panel. isLerping is the hand-over between the routines and on_frame; nothing is filled while it
 * is false.
 */
#include "game/race_ui/game_ending_anim.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "game/fx/null_safe.h"
#include "game/race/game_manager.h"
#include "game/race_ui/ui_controller.h"

namespace game {

void GameEndingAnim::describe(engine::ClassBuilder<GameEndingAnim>& c) {
    c.field("textImage", &GameEndingAnim::textImage)
        .field("imagesOfFinish", &GameEndingAnim::imagesOfFinish)
        .field("speed", &GameEndingAnim::speed)
        .field("timeTaken", &GameEndingAnim::timeTaken)
        .field("isLerping", &GameEndingAnim::isLerping)
        .field("car", &GameEndingAnim::car)
        .field("car2", &GameEndingAnim::car2)
        .field("levelComplete", &GameEndingAnim::levelComplete)
        .method("changePic", &GameEndingAnim::changePic)
        .routine("lerpImageFillAmount", &GameEndingAnim::lerpImageFillAmount)
        .routine("lerpImage2", &GameEndingAnim::lerpImage2);
}

void GameEndingAnim::changePic(int no) {
    if (no < 0 || no >= int(imagesOfFinish.size())) {
        engine::log::error("GameEndingAnim on '{}': imagesOfFinish has no picture {} (it lists {})",
                           engine::path_of(game_object()), no, imagesOfFinish.size());
        return;
    }
    if (textImage)
        textImage->sprite = imagesOfFinish[std::size_t(no)];
    else
        report_missing(*this, "textImage");
}

void GameEndingAnim::on_start() {
    if (!textImage) report_missing(*this, "textImage");
    start_routine("lerpImageFillAmount");
}

engine::Routine GameEndingAnim::lerpImageFillAmount() {
    co_await engine::wait_seconds(0.5f);
    if (car) car->set_active(true);
    co_await engine::wait_seconds(0.1f);
    isLerping = true;
}

void GameEndingAnim::on_frame() {
    if (!isLerping) return;
    // The fill uses timeTaken from before this frame's step, so the end is seen one frame after it
    // reaches 1. From 0, a speed of 0.5 takes about two seconds.
    const float fill = engine::lerp(0, 1, timeTaken);
    if (textImage) textImage->set_fill_amount(fill);
    timeTaken += speed * world().time().frame_delta;
    // The exact test relies on lerp stopping at 1 when timeTaken overshoots. Clearing isLerping
    // keeps lerpImage2 from being started again on the next frame.
    if (fill == 1) {
        isLerping = false;
        start_routine("lerpImage2");
    }
}

engine::Routine GameEndingAnim::lerpImage2() {
    co_await engine::wait_seconds(2);
    if (car2) car2->set_active(true);
    co_await engine::wait_seconds(0.1f);
    if (textImage) textImage->set_enabled(false);
    // The UI controller opens the panel when there is one; otherwise the panel is just switched
    // on.
    if (levelComplete && UIController::UC)
        UIController::UC->show_end_panel(levelComplete);
    else
        set_active(levelComplete, true);
}

}  // namespace game
