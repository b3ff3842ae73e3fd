/*
 * Shows one toast notice at a time and logs its text. ScreenToast makes the prefab on the first
 * show and passes each text to ToastNotice, which then runs on its own: show() stores the start
 * time, and on_frame() derives the fade and the end from it.
 */
#include "sdk/toast/screen_toast.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/scene/scene_loader.h"

#include <algorithm>

namespace sdk {

void ToastNotice::show(std::string_view text) {
    if (message) message->text = std::string(text);
    // An earlier fade may have left the group nearly transparent.
    if (group) group->alpha = 1;
    if (notice) notice->set_active(true);
    shown_at_ = world().time().real;
}

void ToastNotice::on_frame() {
    if (shown_at_ < 0) return;
    const double age = world().time().real - shown_at_;
    const double gone = double(hold) + double(std::max(0.0f, fade));
    if (age >= gone) {
        shown_at_ = -1;
        if (notice) notice->set_active(false);
        return;
    }
    // With hold 2.5 and fade 0.5, an age of 2.75 gives alpha 0.5, and the notice goes at 3.0.
    if (group && age > hold) group->alpha = float(1 - (age - hold) / std::max(0.001, double(fade)));
}

ScreenToast::ScreenToast(engine::World& world) : world_(world) { world_.set_service<Toast>(this); }

ScreenToast::~ScreenToast() {
    if (world_.service<Toast>() == this) world_.set_service<Toast>(nullptr);
}

void ScreenToast::show(std::string_view text) {
    engine::log::info("toast: {}", text);
    if (!notice_ && !failed_) {
        std::string error;
        auto* loader = world_.service<engine::SceneLoader>();
        engine::GameObject* root = loader ? loader->instantiate(prefab, nullptr, error) : nullptr;
        auto* made = root ? root->get_component<ToastNotice>() : nullptr;
        if (made) {
            world_.keep_alive(*root);
            notice_ = made;
        } else {
            // Stops further attempts; later texts are only logged.
            failed_ = true;
            if (root) world_.destroy(*root);
            engine::log::error("toast: cannot make the notice from {}: {}", prefab,
                               !loader ? "no scene loader" : root ? "its root has no ToastNotice" : error);
        }
    }
    if (notice_) notice_->show(text);
}

}  // namespace sdk
