#pragma once
// GasMotor: the engine model of every car. Each physics tick it turns the accelerator into
// a target engine speed and a torque, hands them to its output drives and reads back the
// engine speed the wheels allow; each frame it computes the engine pitch the shift game is
// judged on. On the opponent's car every gear change flashes the boost particles.

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/curve.h"
#include "vehicle/drivetrain/drive_force.h"
#include "vehicle/drivetrain/gearbox.h"
#include "vehicle/drivetrain/motor.h"

#include <vector>

namespace game {

class GasMotor : public vehicle::Motor {
public:
    static constexpr std::string_view class_name = "GasMotor";
    static void describe(engine::ClassBuilder<GasMotor>& c);

    engine::Curve torqueCurve = engine::Curve::ease_in_out(0, 0, 8, 1);  // over thousands of rpm
    float inertia = 0;  // 0 to 1; 0 follows the targets at once
    bool canReverse = false;
    engine::Ref<vehicle::DriveForce> targetDrive;  // found on own object before the first frame
    float maxRPM = 8;  // thousands of rpm: the last key of torqueCurve
    std::vector<engine::Ref<vehicle::DriveForce>> outputDrives;
    float driveDividePower = 3;
    float actualAccel = 0;
    engine::Ref<vehicle::Gearbox> transmission;
    bool shifting = false;
    bool pitchIncreaseBetweenShift = false;

    // Sets maxRPM from the torque curve and gives the output drives the curve; a
    // transmission behind an output drive recomputes its speed limits.
    void GetMaxRPM();

    // Flashes the boost particles for 0.75 s.
    engine::Routine _Wait();

protected:
    void on_start() override;
    void on_physics() override;
    void on_frame() override;
};

}  // namespace game
