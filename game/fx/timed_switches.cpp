/*
 * Switches objects and components after a delay or along with an activation. The timed ones start
 * a routine that waits first and acts once; Enable_Disable acts at once, with no routine. Where
 * the clock matters the wait differs: DestroyMe counts real time, the other delays use
 * `wait_seconds`.
 */
#include "game/fx/timed_switches.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/fx/null_safe.h"
#include "vehicle/camera/camera_control.h"

namespace game {

namespace {

void set_all(const Enable_Disable::Objects& objects, bool active) {
    for (const auto& object : objects) set_active(object, active);
}

}  // namespace

void AutoObject::describe(engine::ClassBuilder<AutoObject>& c) {
    c.field("Time", &AutoObject::Time)
        .field("Object", &AutoObject::Object)
        .field("Deactivate_This", &AutoObject::Deactivate_This)
        .field("Active", &AutoObject::Active)
        .field("DeActivate", &AutoObject::DeActivate)
        .routine("Deactivate", &AutoObject::Deactivate);
}

void AutoObject::on_activate() { start_routine("Deactivate"); }

engine::Routine AutoObject::Deactivate() {
    co_await engine::wait_seconds(Time);
    if (Object) Object->set_active(Active ? true : DeActivate);
    // The component's own object goes last, after the target has its new state.
    if (Deactivate_This) game_object().set_active(false);
}

void ActivateOnEnable::describe(engine::ClassBuilder<ActivateOnEnable>& c) {
    c.field("uiTween", &ActivateOnEnable::uiTween).routine("StartAnim", &ActivateOnEnable::StartAnim);
}

void ActivateOnEnable::on_activate() {
    if (!uiTween) engine::log::error("ActivateOnEnable on '{}': uiTween is not set", engine::path_of(game_object()));
    start_routine("StartAnim");
}

engine::Routine ActivateOnEnable::StartAnim() {
    // Waiting for the end of the frame lets the frame's other work finish before the tween is
    // toggled.
    co_await engine::end_of_frame();
    if (uiTween) uiTween->toggle();
}

void Enable_Disable::describe(engine::ClassBuilder<Enable_Disable>& c) {
    c.field("Activate_On_Enable", &Enable_Disable::Activate_On_Enable)
        .field("Deactivate_On_Enable", &Enable_Disable::Deactivate_On_Enable)
        .field("Activate_On_Disable", &Enable_Disable::Activate_On_Disable)
        .field("Deactivate_On_Disable", &Enable_Disable::Deactivate_On_Disable);
}

// An object in both lists ends inactive, since the second call wins.
void Enable_Disable::on_activate() {
    set_all(Activate_On_Enable, true);
    set_all(Deactivate_On_Enable, false);
}

// Nothing from activation is undone automatically: an object that should be on only while this one
// is must be in both `Activate_On_Enable` and `Deactivate_On_Disable`.
void Enable_Disable::on_deactivate() {
    set_all(Activate_On_Disable, true);
    set_all(Deactivate_On_Disable, false);
}

// `describe` registers no routine for this class, so the routine itself is passed rather than a
// name.
void DestroyMe::on_start() { start_routine(destroy_later()); }

engine::Routine DestroyMe::destroy_later() {
    co_await engine::wait_real_seconds(1);
    // This removes the whole object, not just this component.
    world().destroy(game_object());
}

void disable::on_start() { start_routine(switch_off_camera_control()); }

engine::Routine disable::switch_off_camera_control() {
    co_await engine::wait_seconds(0.5f);
    // The lookup comes after the wait, so a camera control added during the delay is found too.
    // Only that component is disabled; the object stays active.
    if (auto* control = get_component<vehicle::CameraControl>())
        control->set_enabled(false);
    else
        engine::log::error("disable on '{}': no CameraControl on its object", engine::path_of(game_object()));
}

}  // namespace game
