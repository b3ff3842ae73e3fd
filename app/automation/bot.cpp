#include "app/automation/bot.h"

#include "app/runtime.h"
#include "engine/ui/button.h"
#include "game/race/car_inputs_custom.h"
#include "game/race/game_manager.h"
#include "game/race/needle_rotate.h"
#include "game/race_ui/toturial_events.h"

namespace app {

namespace {

// The live button whose binding list calls Class.Method, preferring one that takes input.
engine::Button* button_calling(Runtime& rt, const engine::CustomEvents engine::Button::*events,
                               std::string_view class_name, std::string_view method) {
    engine::Button* fallback = nullptr;
    for (auto* b : rt.world.find_all<engine::Button>()) {
        if (!(b->*events).calls(class_name, method)) continue;
        if (b->accepts_input()) return b;
        if (!fallback) fallback = b;
    }
    return fallback;
}

bool hides_hint(const engine::CustomEvents& events, const game::Toturial_Events& step) {
    for (const auto& binding : events.bindings())
        if (binding.class_name == "Toturial_Events" && binding.method == "HideHint" && binding.target.get() == &step)
            return true;
    return false;
}

}  // namespace

std::optional<Bot::Policy> Bot::parse(const std::string& name) {
    if (name == "off") return Policy::Off;
    if (name == "perfect") return Policy::Perfect;
    if (name == "early") return Policy::Early;
    if (name == "late") return Policy::Late;
    return std::nullopt;
}

void Bot::set_policy(Runtime& rt, Policy policy) {
    policy_ = policy;
    armed_ = true;
    if (policy == Policy::Off) hold_accelerator(rt, false);
}

void Bot::hold_accelerator(Runtime& rt, bool held) {
    if (!accelerator_) {  // not found yet, or gone with the scene that held it
        holding_ = false;
        accelerator_ = button_calling(rt, &engine::Button::on_press, "UIController", "Btn_Accelerate_Down");
    }
    if (!accelerator_ || held == holding_) return;
    if (held)
        holding_ = accelerator_->press();
    else {
        accelerator_->release();
        holding_ = false;
    }
}

bool Bot::tap_hint(Runtime& rt) {
    // Searched again only when components have come: this runs before every frame.
    if (hints_counted_at_ != rt.world.arrivals()) {
        hints_.clear();
        for (auto* step : rt.world.find_all<game::Toturial_Events>(true)) hints_.emplace_back(step);
        hints_counted_at_ = rt.world.arrivals();
    }
    for (const auto& hint : hints_) {
        game::Toturial_Events* step = hint.get();
        if (!step || !rt.world.usable(*step, false) || !step->hint_up()) continue;
        for (auto* b : rt.world.find_all<engine::Button>()) {
            if (!b->accepts_input()) continue;
            if (hides_hint(b->on_press, *step)) {
                // A finger already on the control lifts and comes down again.
                if (b->pressed()) b->release();
                b->press();
                b->release();
                if (b == accelerator_.get()) holding_ = false;
                return true;
            }
            if (hides_hint(b->on_click, *step) && b->click()) {
                if (b->on_click.calls("UIController", "Btn_GearUp")) {
                    ++gear_clicks_;
                    armed_ = false;
                }
                return true;
            }
        }
    }
    return false;
}

float Bot::shift_point(float early_edge, float late_edge) const {
    switch (policy_) {
        case Policy::Perfect: return (early_edge + late_edge) / 2;
        case Policy::Early: return early_edge - 0.1f;
        case Policy::Late: return late_edge + 0.05f;
        case Policy::Off: break;
    }
    return 2;  // never
}

void Bot::before_frame(Runtime& rt) {
    if (policy_ == Policy::Off || !game::GameManager::GM) return;  // no race in this scene
    if (tap_hint(rt)) return;

    if (!game::GameManager::Update_Meter) {
        // Countdown: keep the launch needle in the middle of its window. A larger read-back
        // angle is fewer revs; 0 is the needle at rest.
        if (!needle_) needle_ = rt.world.find_first<game::Needle_Rotate>();
        if (!needle_) return;
        const float middle = float(needle_->Accelerate_Lower_Limit + needle_->Accelerate_Higher_Limit) / 2;
        const float angle = needle_->Accelerate_Value;
        // The bots all launch well: a bad launch would hide what their shifting does.
        hold_accelerator(rt, angle == 0 || angle > middle);
        return;
    }

    hold_accelerator(rt, true);
    if (!inputs_) inputs_ = rt.world.find_first<game::Car_Inputs_Custom>();
    if (!inputs_) return;
    const float pitch = inputs_->Curren_Shift_Value;
    const float point = shift_point(inputs_->Early_Shift_Value, inputs_->Late_Shift_Value);
    if (!armed_) {
        // After a shift the pitch falls; the next gear's climb arms the bot again.
        if (pitch < point - 0.15f) armed_ = true;
        return;
    }
    if (pitch < point) return;
    if (!gear_up_) gear_up_ = button_calling(rt, &engine::Button::on_click, "UIController", "Btn_GearUp");
    if (gear_up_ && gear_up_->click()) {
        ++gear_clicks_;
        armed_ = false;
    }
}

}  // namespace app
