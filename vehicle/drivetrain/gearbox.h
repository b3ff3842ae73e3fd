#pragma once
// Gearbox: sits between the engine's output drive and the driven wheels. Its own DriveForce
// link (on the same object) receives the engine's drive; each physics tick it hands the
// geared torque on to the wheels' links and reports the engine speed the wheels allow back.
//
// Gear indices: 0 reverse, 1 neutral, 2 and up the forward gears. A shift takes effect at
// once but no torque passes until the shift delay has run out (the clutch is open).
//
// Tick order: the gearbox should tick before the engine model (come earlier in the car's
// tree), so that the engine sees the shift time left after this tick's count-down; the
// other links may lag by one tick.

#include "engine/core/component.h"
#include "vehicle/drivetrain/drive_force.h"

#include <vector>

namespace vehicle {

class Gearbox : public engine::Component {
public:
    static constexpr std::string_view class_name = "Gearbox";
    static void describe(engine::ClassBuilder<Gearbox>& c);

    static constexpr int reverse_gear = 0;
    static constexpr int neutral_gear = 1;
    static constexpr int first_gear = 2;

    // Scene fields.
    std::vector<float> gear_ratios{-3.3f, 0.0f, 3.3f, 2.1f, 1.5f, 1.15f, 0.92f};
    float final_drive = 3.4f;
    // N·m of engine torque per unit of drive torque: engine models give torque as a factor
    // of their curve (0 to about 1), the wheels take N·m.
    float engine_torque = 300;
    int start_gear = first_gear;
    float shift_delay = 0.3f;   // game seconds without drive per shift
    bool automatic = false;     // shifts by itself between the two engine-speed marks below
    float up_shift_at = 0.92f;  // fractions of the top engine speed of the torque curve
    float down_shift_at = 0.4f;
    float wheel_radius = 0.34f;  // metres; for the speed limits
    std::vector<engine::Ref<DriveForce>> outputs;  // the driven wheels' links

    // Raised before a shift of a gearbox whose object's parent is tagged "AI"; the engine
    // model clears it.
    bool GearShift = false;

    int gear() const { return gear_; }
    int gear_count() const { return int(gear_ratios.size()); }
    float remaining_shift_time() const { return shift_time_; }
    bool shifting() const { return shift_time_ > 0; }

    // Moves `by` gears (+1 up, -1 down) if the gear exists; true when a shift started.
    bool shift(int by);

    // Top speed per gear index in m/s (0 in neutral), from the top engine speed of the input
    // link's torque curve, the ratios and the wheel radius.
    void recompute_speed_limits();
    const std::vector<float>& speed_limits() const { return speed_limits_; }

    // The top engine speed in rpm: the last key of the input link's curve (in thousands).
    float max_rpm() const;
    DriveForce* input() const;

protected:
    void on_start() override;
    void on_physics() override;

private:
    void shift_automatically(const DriveForce& in);

    mutable engine::Ref<DriveForce> input_;
    int gear_ = first_gear;
    float shift_time_ = 0;
    std::vector<float> speed_limits_;
};

}  // namespace vehicle
