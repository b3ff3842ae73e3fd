#pragma once
// DriveForce: one link of a drivetrain. Each part (engine, transmission, wheel) owns one
// for what it receives; the part upstream hands its drive over, the part downstream reports
// back the engine speed it allows.

#include "engine/core/component.h"
#include "engine/math/curve.h"

namespace vehicle {

class DriveForce : public engine::Component {
public:
    static constexpr std::string_view class_name = "DriveForce";
    static void describe(engine::ClassBuilder<DriveForce>& c) {
        c.field("rpm", &DriveForce::rpm).field("torque", &DriveForce::torque).field("curve", &DriveForce::curve);
    }

    float rpm = 0;           // engine speed carried by this link
    float torque = 0;
    engine::Curve curve;     // the torque curve of the engine at the source
    float feedback_rpm = 0;  // the engine speed the driven side allows

    // Copies the engine speed and curve, and the torque times the factor.
    void set_drive(const DriveForce& from, float torque_factor = 1) {
        rpm = from.rpm;
        torque = from.torque * torque_factor;
        curve = from.curve;
    }
};

}  // namespace vehicle
