#pragma once
// DrivingAssist: on the car beside its Vehicle. Tells whether the car has rolled over, and
// keeps a car whose steering is centred running straight by taking out yaw.

#include "engine/core/component.h"

namespace vehicle {

class Vehicle;

class DrivingAssist : public engine::Component {
public:
    static constexpr std::string_view class_name = "DrivingAssist";
    static void describe(engine::ClassBuilder<DrivingAssist>& c);

    // Rolled over: the car's up direction · world up is below this (0.5: tilted past 60°,
    // on its side or roof).
    float roll_over_dot = 0.5f;
    // While steering is centred and a wheel is on the ground, the yaw rate loses this share
    // per second.
    float straight_yaw_damping = 8;

    bool rolled_over() const;

protected:
    void on_start() override;
    void on_physics() override;

private:
    Vehicle* vehicle_ = nullptr;
};

}  // namespace vehicle
