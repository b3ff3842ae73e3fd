#pragma once
// Waypoint markers: points a follow driver heads for in turn, each with a capture radius and a
// speed factor for the stretch that follows it.

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace vehicle {

class Waypoint : public engine::Component {
public:
    static constexpr std::string_view class_name = "Waypoint";
    static void describe(engine::ClassBuilder<Waypoint>& c) {
        c.field("next_point", &Waypoint::next_point).field("radius", &Waypoint::radius).field("speed", &Waypoint::speed);
    }

    engine::Ref<Waypoint> next_point;
    float radius = 10;  // world units
    float speed = 1;    // factor on the driver's initial throttle
};

// The world's up direction, used when a car is put back on its wheels.
inline engine::Vec3 world_up = engine::Vec3::up();

}  // namespace vehicle
