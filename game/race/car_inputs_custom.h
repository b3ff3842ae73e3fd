#pragma once
// Car_Inputs_Custom: the player's hands on the car. Passes the accelerator button on, asks
// the gearbox for shifts and judges every up-shift against the shift window of the engine
// pitch: early and late shifts add drag that decays, a perfect one clears it and earns a
// boost. Every frame it publishes where the engine pitch stands against the window.

#include "engine/core/component.h"
#include "engine/core/routine.h"

#include <string>

namespace engine {
class Rigidbody;
}

namespace vehicle {
class Gearbox;
class Vehicle;
}  // namespace vehicle

namespace game {

class GasMotor;

class Car_Inputs_Custom final : public engine::Component {
public:
    static constexpr std::string_view class_name = "Car_Inputs_Custom";
    static void describe(engine::ClassBuilder<Car_Inputs_Custom>& c);

    engine::Ref<vehicle::Vehicle> VP;       // found on own object before the first frame
    engine::Ref<vehicle::Gearbox> _GT;      // found in own children
    engine::Ref<GasMotor> Engine;           // found in own children
    engine::Ref<engine::Rigidbody> _rigidbody;  // own; its drag carries the shift penalties
    float Curren_Shift_Value = 0;   // the engine pitch, refreshed every frame
    float Early_Shift_Value = 0.7f;  // the shift window's edges, in engine pitch
    float Late_Shift_Value = 0.85f;
    bool isDragging = false;        // a drag decay is running
    std::string tireMarks;          // prefab of the tire-mark decal

    void Acc_Down();
    void Acc_Up();
    void GearUp();
    void GearDown();
    void CheckShift();
    void EarlyShift();
    void LateShift();
    void PerfectShift();
    void SetBoost(bool Condition);

    engine::Routine Drag_Decrease();
    engine::Routine Give_Boost();
    engine::Routine _tireScreech();

protected:
    void on_start() override;
    void on_frame() override;

private:
    void add_drag(float amount);
};

}  // namespace game
