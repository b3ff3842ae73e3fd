/*
 * Turns accelerator and brake input into engine speed and torque, shares them among the output
 * drives and derives the engine pitch from the result. Start-up finds the drive on the same object
 * and takes the rev limit from the torque curve. Each physics tick then moves the drive towards
 * the demanded speed and averages what the outputs report back; the frame step reads that average,
 * the stored accelerator and the shift flag for its pitch.
 */
#include "game/race/gas_motor.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "vehicle/chassis/vehicle.h"

#include <cmath>

namespace game {

namespace {
// sgn with sgn(0) = 0: no input demands no power.
float sgn0(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }
}  // namespace

void GasMotor::describe(engine::ClassBuilder<GasMotor>& c) {
    describe_motor(c);
    c.field("torqueCurve", &GasMotor::torqueCurve)
        .field("inertia", &GasMotor::inertia)
        .field("canReverse", &GasMotor::canReverse)
        .field("targetDrive", &GasMotor::targetDrive)
        .field("maxRPM", &GasMotor::maxRPM)
        .field("outputDrives", &GasMotor::outputDrives)
        .field("driveDividePower", &GasMotor::driveDividePower)
        .field("actualAccel", &GasMotor::actualAccel)
        .field("transmission", &GasMotor::transmission)
        .field("shifting", &GasMotor::shifting)
        .field("pitchIncreaseBetweenShift", &GasMotor::pitchIncreaseBetweenShift)
        .method("GetMaxRPM", &GasMotor::GetMaxRPM)
        .routine("_Wait", &GasMotor::_Wait);
}

void GasMotor::on_start() {
    Motor::on_start();
    targetDrive = get_component<vehicle::DriveForce>();
    if (!targetDrive) {
        engine::log::error("GasMotor on '{}': no DriveForce on its object (targetDrive)",
                           engine::path_of(game_object()));
        return;
    }
    // Unlike a missing drive, a missing transmission does not end the set-up: later uses test for
    // it, and the motor runs without shifts.
    if (!transmission)
        engine::log::error("GasMotor on '{}': transmission is not set", engine::path_of(game_object()));
    GetMaxRPM();
}

void GasMotor::GetMaxRPM() {
    if (torqueCurve.keys.empty()) {
        engine::log::error("GasMotor on '{}': torqueCurve has no keys", engine::path_of(game_object()));
        return;
    }
    // Curve times are in thousands of rpm, so a last key at 7 means a limit of 7000. The keys must
    // be in ascending time for the last one to be the highest.
    maxRPM = torqueCurve.keys.back().time;
    if (!targetDrive) return;
    // The drive carries the curve from the start (each tick sets it again), so the speed
    // limits are right before the first tick.
    targetDrive->curve = torqueCurve;
    for (const auto& out : outputDrives) {
        if (!out) continue;
        out->curve = targetDrive->curve;
        if (auto* gearbox = out->get_component<vehicle::Gearbox>()) gearbox->recompute_speed_limits();
    }
}

void GasMotor::on_physics() {
    Motor::on_physics();
    vehicle::DriveForce* drive = targetDrive.get();
    if (!drive) return;
    const vehicle::Vehicle* v = vehicle();

    // Combined accelerator.
    const float accel = v ? v->accel_input : 0.0f;
    const float burnout = v ? v->burnout() : 0.0f;
    // The brake acts as the accelerator only while the vehicle reverses with the accelerator
    // released.
    const bool reversing = v && v->brake_is_reverse && v->reversing() && accel <= 0;
    const float s = reversing ? v->brake_input : accel;
    const float m = std::max(accel, burnout);
    // Burnout pulls the demand up towards the larger of the two: accelerator 0.2 with burnout 0.5
    // gives 0.2 + (0.5 - 0.2) * 0.5 = 0.35.
    float a = engine::lerp(s, m, burnout);
    actualAccel = a;
    if (!canReverse) a = engine::clamp(a, 0.0f, 1.0f);

    actual_input = input_curve.evaluate(std::fabs(a)) * engine::sign(a);

    if (!engine_on) {
        drive->rpm = 0;
        drive->torque = 0;
        shifting = false;
        for (const auto& out : outputDrives)
            if (out) out->curve = drive->curve;
        return;
    }

    const float k = boosting() ? 1 + boost_power_curve.evaluate(std::fabs(v ? v->forward_speed() : 0.0f)) : 1.0f;
    // The share of the gap closed per tick: inertia 0.3 closes 70% at normal time scale and 35% at
    // half scale. Inertia 1 freezes the engine speed.
    const float follow = (1 - inertia) * world().time().scale;
    drive->rpm = engine::lerp(drive->rpm, actual_input * maxRPM * 1000 * k, follow);
    // Wheels turning the drive faster than the engine get no torque. The feedback compared here
    // was averaged on the previous tick.
    if (drive->feedback_rpm > drive->rpm)
        drive->torque = 0;
    else
        drive->torque = torqueCurve.evaluate(drive->feedback_rpm * 0.001f) *
                        engine::lerp(drive->torque, power * std::fabs(sgn0(actual_input)), follow) * k * health;
    drive->curve = torqueCurve;

    int n = 0;
    for (const auto& out : outputDrives)
        if (out) ++n;
    if (n > 0) {
        // Empty slots are not counted, so they do not thin the split. With two outputs, an
        // exponent of 1 gives each 0.5 and an exponent of 0 gives each the full drive.
        const float factor = std::pow(1.0f / float(n), driveDividePower);
        float feedback = 0;
        for (const auto& out : outputDrives) {
            if (!out) continue;
            feedback += out->feedback_rpm;
            out->set_drive(*drive, factor);
        }
        drive->feedback_rpm = feedback / float(n);
    }

    shifting = transmission && transmission->remaining_shift_time() > 0;
}

void GasMotor::on_frame() {
    if (engine_sound.present && engine_on && targetDrive) {
        const vehicle::Vehicle* v = vehicle();
        const int grounded = v ? v->grounded_wheels() : 0;
        // Off the ground without accelerator the pitch fades gradually; touching down or
        // accelerating restores it at once.
        if (grounded == 0 && actualAccel == 0)
            air_pitch = engine::lerp(air_pitch, 0, world().time().frame_delta * 0.5f);
        else
            air_pitch = 1;
        const float coast = actualAccel == 0 && grounded > 0 ? 0.5f : 1.0f;
        float dip = 1;
        if (shifting && transmission) {
            const float t = transmission->remaining_shift_time();
            const float delay = transmission->shift_delay;
            // With a delay of 0.5 s, the sine form rises from 0 to 1 at mid-shift and falls back,
            // while the other starts at 0.25 / 0.5 = 0.5 and sinks towards 0.
            dip = pitchIncreaseBetweenShift ? std::sin(engine::pi * t / delay) : std::min(delay, t * t) / delay;
        }
        pitch_factor = coast * dip * air_pitch;
        engine_pitch = std::fabs(targetDrive->feedback_rpm * 0.001f / maxRPM) * pitch_factor;
    }
    if (transmission && transmission->GearShift) {
        start_routine("_Wait");
        // Clearing the flag here makes one gear shift start the particle routine once, not on
        // every frame.
        transmission->GearShift = false;
    }
    Motor::on_frame();
}

engine::Routine GasMotor::_Wait() {
    for (const auto& particles : boost_particles)
        if (particles) particles->set_active(true);
    co_await engine::wait_seconds(0.75f);
    for (const auto& particles : boost_particles)
        if (particles) particles->set_active(false);
}

}  // namespace game
