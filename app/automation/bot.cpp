#include "app/automation/bot.h"

#include "app/automation/naming.h"
#include "app/runtime.h"
#include "engine/ui/button.h"

namespace app {

namespace {

// The live button whose binding list calls Class.Method, preferring one that takes input.
engine::Button* button_calling(Runtime& rt, const engine::CustomEvents engine::Button::*events,
                               std::string_view class_name, std::string_view method) {
    // The accelerator handlers also come in a form that takes the button's path.
    const std::string by_path = std::string(method) + "_At";
    engine::Button* fallback = nullptr;
    for (auto* b : rt.world.find_all<engine::Button>()) {
        if (!(b->*events).calls(class_name, method) && !(b->*events).calls(class_name, by_path)) continue;
        if (b->accepts_input()) return b;
        if (!fallback) fallback = b;
    }
    return fallback;
}

std::optional<float> number(Runtime& rt, const std::string& name) {
    std::string ignored;
    auto v = read_value(rt, name, ignored);
    if (!v || !(v->is_number() || v->is_bool())) return std::nullopt;
    return v->is_bool() ? float(v->as_bool()) : float(v->as_number());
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
    if (held == holding_) return;
    if (held) {
        if (auto* b = button_calling(rt, &engine::Button::on_press, "UIController", "Btn_Accelerate_Down"); b && b->press())
            holding_ = true;
    } else {
        if (auto* b = button_calling(rt, &engine::Button::on_release, "UIController", "Btn_Accelerate_Up")) b->release();
        holding_ = false;
    }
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
    if (policy_ == Policy::Off) return;
    const auto racing = number(rt, "GameManager.Update_Meter");
    if (!racing) return;  // no race in this scene

    if (*racing == 0) {
        // Countdown: keep the launch needle in the middle of its window. A larger read-back
        // angle is fewer revs; 0 is the needle at rest.
        const auto angle = number(rt, "@Needle_Rotate.Accelerate_Value");
        const auto low = number(rt, "@Needle_Rotate.Accelerate_Lower_Limit");
        const auto high = number(rt, "@Needle_Rotate.Accelerate_Higher_Limit");
        if (!angle || !low || !high) return;
        const float middle = (*low + *high) / 2;
        const bool more_revs = *angle == 0 || *angle > middle;
        // The bots all launch well: a bad launch would hide what their shifting does.
        hold_accelerator(rt, more_revs);
        return;
    }

    hold_accelerator(rt, true);
    const auto pitch = number(rt, "@Car_Inputs_Custom.Curren_Shift_Value");
    const auto early = number(rt, "@Car_Inputs_Custom.Early_Shift_Value");
    const auto late = number(rt, "@Car_Inputs_Custom.Late_Shift_Value");
    if (!pitch || !early || !late) return;
    const float point = shift_point(*early, *late);
    if (!armed_) {
        // After a shift the pitch falls; the next gear's climb arms the bot again.
        if (*pitch < point - 0.15f) armed_ = true;
        return;
    }
    if (*pitch >= point) {
        if (auto* b = button_calling(rt, &engine::Button::on_click, "UIController", "Btn_GearUp"); b && b->click()) {
            ++gear_clicks_;
            armed_ = false;
        }
    }
}

}  // namespace app
