/*
 * Converts engine drive into wheel torque, and wheel speed back into engine speed, through the
 * current ratio times the final drive. Each physics tick runs the shift delay down, lets the
 * automatic shift, averages the outputs' feedback_rpm for the input link, then writes the outputs.
 * Automatic shifts use the public shift() too, which changes gear at once and starts the delay
 * that holds torque at 0.
 */
#include "vehicle/drivetrain/gearbox.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"

#include <cmath>

namespace vehicle {

void Gearbox::describe(engine::ClassBuilder<Gearbox>& c) {
    c.field("gear_ratios", &Gearbox::gear_ratios)
        .field("final_drive", &Gearbox::final_drive)
        .field("engine_torque", &Gearbox::engine_torque)
        .field("start_gear", &Gearbox::start_gear)
        .field("shift_delay", &Gearbox::shift_delay)
        .field("automatic", &Gearbox::automatic)
        .field("up_shift_at", &Gearbox::up_shift_at)
        .field("down_shift_at", &Gearbox::down_shift_at)
        .field("wheel_radius", &Gearbox::wheel_radius)
        .field("outputs", &Gearbox::outputs)
        .field("GearShift", &Gearbox::GearShift);
}

DriveForce* Gearbox::input() const {
    if (!input_) input_ = get_component<DriveForce>();
    return input_.get();
}

// The last key counts as the highest, so keys must be in time order. A result of 0 stops automatic
// shifting and zeroes the speed limits.
float Gearbox::max_rpm() const {
    const DriveForce* in = input();
    if (!in || in->curve.keys.empty()) return 0;
    return in->curve.keys.back().time * 1000;
}

void Gearbox::on_start() {
    const std::string where = engine::path_of(game_object());
    if (gear_count() <= first_gear)
        engine::log::error("Gearbox on '{}': gear_ratios needs reverse, neutral and at least one forward gear, "
                           "has {} entries", where, gear_count());
    else if (gear_ratios[neutral_gear] != 0)
        engine::log::error("Gearbox on '{}': the neutral ratio (index 1) must be 0, is {}", where,
                           gear_ratios[neutral_gear]);
    if (start_gear < 0 || start_gear >= gear_count())
        engine::log::error("Gearbox on '{}': start_gear {} is not a gear index (0 to {})", where, start_gear,
                           gear_count() - 1);
    if (!input()) engine::log::error("Gearbox on '{}': no DriveForce on its object to take the drive from", where);
    // With no ratios, gear_ becomes 0 and on_physics() returns early on its range check.
    gear_ = engine::clamp(start_gear, 0, std::max(0, gear_count() - 1));
    recompute_speed_limits();
}

bool Gearbox::shift(int by) {
    const int to = gear_ + by;
    if (by == 0 || to < 0 || to >= gear_count()) return false;
    const engine::GameObject* parent = game_object().parent();
    if (parent && parent->compare_tag("AI")) GearShift = true;
    gear_ = to;
    // A shift during the delay is accepted and restarts it in full.
    shift_time_ = shift_delay;
    return true;
}

void Gearbox::recompute_speed_limits() {
    speed_limits_.assign(gear_ratios.size(), 0.0f);
    const float top = max_rpm();
    for (std::size_t i = 0; i < gear_ratios.size(); ++i) {
        const float overall = std::fabs(gear_ratios[i] * final_drive);
        // With a last key of 7 and the default first gear, 7000 / 11.22 is about 624 wheel rpm, or
        // 22.2 m/s.
        if (overall > 0) speed_limits_[i] = top / overall * 2 * engine::pi * wheel_radius / 60;
    }
}

void Gearbox::on_physics() {
    if (shift_time_ > 0) shift_time_ = std::max(0.0f, shift_time_ - engine::Time::fixed_step);
    DriveForce* in = input();
    if (!in || gear_ < 0 || gear_ >= gear_count()) return;
    // Judges by the feedback of an earlier tick; shifting before the ratio is read applies the new
    // gear in this tick.
    if (automatic && shift_time_ <= 0) shift_automatically(*in);

    int n = 0;
    float wheel_rpm = 0;
    for (const auto& out : outputs)
        if (out) {
            wheel_rpm += out->feedback_rpm;
            ++n;
        }
    if (n > 0) wheel_rpm /= float(n);

    const float ratio = gear_ratios[gear_] * final_drive;
    if (ratio == 0) {
        // Neutral: the engine turns freely, the wheels get nothing.
        in->feedback_rpm = in->rpm;
        for (const auto& out : outputs)
            if (out) {
                out->rpm = 0;
                out->torque = 0;
                out->curve = in->curve;
            }
        return;
    }
    // Signed: in reverse the wheels turn backwards while the engine turns forwards.
    in->feedback_rpm = wheel_rpm * ratio;
    // Input torque 1 in the default first gear gives 300 × 11.22 = 3366 N·m, so 1683 for each of
    // two outputs. A negative ratio drives the wheels backwards.
    const float torque = shifting() || n == 0 ? 0.0f : in->torque * engine_torque * ratio / float(n);
    for (const auto& out : outputs)
        if (out) {
            out->rpm = in->rpm / ratio;
            out->torque = torque;
            out->curve = in->curve;
        }
}

// With a top of 7000 and the default marks, first gear shifts up at 6440 rpm; second then turns
// the engine at about 4098, above the 2800 down mark, so it does not shift straight back.
void Gearbox::shift_automatically(const DriveForce& in) {
    const float top = max_rpm();
    if (top <= 0 || gear_ < first_gear) return;
    const float engine_rpm = in.feedback_rpm;
    if (gear_ + 1 < gear_count() && engine_rpm >= up_shift_at * top)
        shift(+1);
    else if (gear_ > first_gear && engine_rpm <= down_shift_at * top)
        shift(-1);
}

}  // namespace vehicle
