#pragma once
// Objects switched on a timer or with their own activation.
//   AutoObject        `Time` seconds after activation, sets `Object` active or inactive and
//                     can switch itself off.
//   ActivateOnEnable  at the end of the frame it was activated in, toggles its UI tween.
//   Enable_Disable    switches four lists of objects as it is activated and deactivated.
//   DestroyMe         destroys its object 1 s of real time after it starts (pause or not).
//   disable           0.5 s after it starts, switches off the camera control on its object.

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "sdk/tween/panel_tween.h"

#include <vector>

namespace game {

class AutoObject : public engine::Component {
public:
    static constexpr std::string_view class_name = "AutoObject";
    static void describe(engine::ClassBuilder<AutoObject>& c);

    float Time = 0;  // seconds
    engine::Ref<engine::GameObject> Object;  // optional
    bool Deactivate_This = false;
    // Object's new state: true when Active, otherwise DeActivate (so DeActivate alone
    // activates it, and both false deactivate it).
    bool Active = false;
    bool DeActivate = false;

protected:
    void on_activate() override;

private:
    engine::Routine Deactivate();
};

class ActivateOnEnable : public engine::Component {
public:
    static constexpr std::string_view class_name = "ActivateOnEnable";
    static void describe(engine::ClassBuilder<ActivateOnEnable>& c);

    engine::Ref<sdk::PanelTween> uiTween;

protected:
    void on_activate() override;

private:
    engine::Routine StartAnim();
};

class Enable_Disable : public engine::Component {
public:
    static constexpr std::string_view class_name = "Enable_Disable";
    static void describe(engine::ClassBuilder<Enable_Disable>& c);

    using Objects = std::vector<engine::Ref<engine::GameObject>>;  // empty entries are skipped
    Objects Activate_On_Enable, Deactivate_On_Enable, Activate_On_Disable, Deactivate_On_Disable;

protected:
    void on_activate() override;
    void on_deactivate() override;
};

class DestroyMe : public engine::Component {
public:
    static constexpr std::string_view class_name = "DestroyMe";
    static void describe(engine::ClassBuilder<DestroyMe>&) {}

protected:
    void on_start() override;

private:
    engine::Routine destroy_later();
};

class disable : public engine::Component {
public:
    static constexpr std::string_view class_name = "disable";
    static void describe(engine::ClassBuilder<disable>&) {}

protected:
    void on_start() override;

private:
    engine::Routine switch_off_camera_control();
};

}  // namespace game
