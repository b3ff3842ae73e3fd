/*
 * Passes the accelerator, boost and shift requests to the vehicle and gearbox found in on_start,
 * and reports back through GameManager's static flags. GearUp runs through CheckShift to one of
 * three verdicts: early and late share add_drag and the Drag_Decrease routine, while a perfect one
 * ends both. The race director reads the flags in its own on_frame, shows banners and, for a
 * boost, starts Give_Boost here by name. The references are tested before use, so a car that lacks
 * a part logs it at the start and runs on without it.
 */
#include "game/race/car_inputs_custom.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_loader.h"
#include "game/fx/null_safe.h"
#include "game/race/drag_decay.h"
#include "game/race/game_manager.h"
#include "game/race/gas_motor.h"
#include "game/race_ui/ui_controller.h"
#include "vehicle/chassis/vehicle.h"
#include "vehicle/drivetrain/gearbox.h"

namespace game {

void Car_Inputs_Custom::describe(engine::ClassBuilder<Car_Inputs_Custom>& c) {
    c.field("VP", &Car_Inputs_Custom::VP)
        .field("_GT", &Car_Inputs_Custom::_GT)
        .field("Engine", &Car_Inputs_Custom::Engine)
        .field("_rigidbody", &Car_Inputs_Custom::_rigidbody)
        .field("Curren_Shift_Value", &Car_Inputs_Custom::Curren_Shift_Value)
        .field("Early_Shift_Value", &Car_Inputs_Custom::Early_Shift_Value)
        .field("Late_Shift_Value", &Car_Inputs_Custom::Late_Shift_Value)
        .field("isDragging", &Car_Inputs_Custom::isDragging)
        .field("tireMarks", &Car_Inputs_Custom::tireMarks)
        .method("Acc_Down", &Car_Inputs_Custom::Acc_Down)
        .method("Acc_Up", &Car_Inputs_Custom::Acc_Up)
        .method("GearUp", &Car_Inputs_Custom::GearUp)
        .method("GearDown", &Car_Inputs_Custom::GearDown)
        .method("CheckShift", &Car_Inputs_Custom::CheckShift)
        .method("EarlyShift", &Car_Inputs_Custom::EarlyShift)
        .method("LateShift", &Car_Inputs_Custom::LateShift)
        .method("PerfectShift", &Car_Inputs_Custom::PerfectShift)
        .method("SetBoost", &Car_Inputs_Custom::SetBoost)
        .routine("Drag_Decrease", &Car_Inputs_Custom::Drag_Decrease)
        .routine("Give_Boost", &Car_Inputs_Custom::Give_Boost)
        .routine("_tireScreech", &Car_Inputs_Custom::_tireScreech);
}

void Car_Inputs_Custom::on_start() {
    VP = get_component<vehicle::Vehicle>();
    _GT = game_object().get_component_in_children<vehicle::Gearbox>();
    Engine = game_object().get_component_in_children<GasMotor>();
    _rigidbody = get_component<engine::Rigidbody>();
    const auto missing = [this](std::string_view what) {
        engine::log::error("Car_Inputs_Custom on '{}': no {}", engine::path_of(game_object()), what);
    };
    if (!VP) missing("Vehicle on its object");
    if (!_GT) missing("Gearbox in its children");
    if (!Engine) missing("GasMotor in its children");
    if (!_rigidbody) missing("Rigidbody on its object");
}

void Car_Inputs_Custom::Acc_Down() {
    if (VP) VP->accel_input = 1;
}

void Car_Inputs_Custom::Acc_Up() {
    if (VP) VP->accel_input = 0;
}

void Car_Inputs_Custom::SetBoost(bool Condition) {
    if (VP) VP->boost_input = Condition;
}

void Car_Inputs_Custom::GearUp() {
    if (_GT) _GT->shift(+1);
    CheckShift();
}

void Car_Inputs_Custom::GearDown() {
    if (_GT) _GT->shift(-1);
}

void Car_Inputs_Custom::CheckShift() {
    // The pitch of the last frame: the shift just asked for shows from the next frame on.
    const float p = Engine ? Engine->engine_pitch : 0.0f;
    // With the default window of 0.7 to 0.85, a pitch of 0.65 is early and 0.9 is late, while both
    // edges count as perfect. Without an Engine the pitch is 0, which is early.
    if (p < Early_Shift_Value)
        EarlyShift();
    else if (p > Late_Shift_Value)
        LateShift();
    else
        PerfectShift();
}

void Car_Inputs_Custom::add_drag(float amount) {
    // Penalties add up: a late shift while 0.3 is left of an early one makes the drag 0.5.
    if (_rigidbody) _rigidbody->set_drag(_rigidbody->drag + amount);
    // A running decay goes on from the raised drag.
    if (!isDragging) {
        start_routine("Drag_Decrease");
        isDragging = true;
    }
}

void Car_Inputs_Custom::EarlyShift() {
    GameManager::Early_Shift = true;
    add_drag(0.5f);
}

void Car_Inputs_Custom::LateShift() {
    GameManager::Late_Shift = true;
    add_drag(0.2f);
}

void Car_Inputs_Custom::PerfectShift() {
    GameManager::Perfect_Shift = true;
    // Only a request: GameManager::on_frame sees the flag, grants the boost and clears it.
    GameManager::Give_Boost = true;
    if (_rigidbody) _rigidbody->set_drag(0);
    // A chain stopped from outside does not reach the end of drag_decay, where the flag is
    // cleared. It is cleared here instead, or the next penalty would start no decay and its drag
    // would stay.
    stop_routine("Drag_Decrease");
    isDragging = false;
    start_routine("_tireScreech");
}

engine::Routine Car_Inputs_Custom::Drag_Decrease() {
    // At the default interval of 0.25 s, an early shift's 0.5 is gone after about five steps, or
    // 1.25 s.
    return drag_decay(*this, "Drag_Decrease", _rigidbody, {.step = 0.1f}, &isDragging);
}

engine::Routine Car_Inputs_Custom::Give_Boost() {
    if (VP) VP->boost_input = true;
    co_await engine::wait_seconds(1);
    // The director takes initialEnginePower in Start_Input before it changes the power, so this
    // brings back the car's own figure and not a boosted one.
    if (Engine && GameManager::GM) Engine->power = GameManager::GM->initialEnginePower;
    if (VP) VP->boost_input = false;
    // A second boost granted within the second ends with this one.
    stop_routine("Give_Boost");
}

engine::Routine Car_Inputs_Custom::_tireScreech() {
    auto* loader = world().service<engine::SceneLoader>();
    std::string error;
    engine::GameObject* marks = nullptr;
    if (tireMarks.empty())
        error = "tireMarks is not set";
    else if (!loader)
        error = "no scene loader to create tireMarks with";
    else
        marks = loader->instantiate(tireMarks, &game_object(), error);
    if (marks) {
        // Placed while still a child of the car, so the offset of 0.4 is measured from the car;
        // after the detaching it would be a place in the world.
        marks->transform().local_position = {0, 0.4f, 0};
        marks->transform().local_rotation = {};
        // Left on the road where they were made.
        marks->set_parent(nullptr, true);
    } else {
        engine::log::error("Car_Inputs_Custom on '{}': no tire marks: {}", engine::path_of(game_object()), error);
    }
    co_await engine::wait_seconds(0.5f);
}

void Car_Inputs_Custom::on_frame() {
    const float p = Engine ? Engine->engine_pitch : 0.0f;
    Curren_Shift_Value = p;
    // The edges are left out here, unlike in CheckShift: at exactly 0.7 no prompt is raised, yet a
    // shift counts as perfect.
    GameManager::Perfect_Prompt = Early_Shift_Value < p && p < Late_Shift_Value;
    // Set here but not cleared when the pitch leaves the window; the director clears it when it
    // shows the tutorial's gear hint.
    if (GameManager::Perfect_Prompt) GameManager::ChangeGear = true;
    GameManager::Early_Prompt = Early_Shift_Value - 0.05f < p && p < Early_Shift_Value;
    GameManager::Late_Prompt = p > Late_Shift_Value;
    const UIController* ui = GameManager::UC.get();
    // Comes before the early prompt, which by default opens at 0.65. It is held back while the
    // perfect or early banner is up, and a missing controller counts as no banner.
    GameManager::Get_Ready = 0.5f < p && p < 0.56f && !(ui && showing(ui->Perfect_Obj)) && !(ui && showing(ui->Early_Obj));
}

}  // namespace game
