#pragma once
// CameraFollow: keeps its object (a camera rig) behind and above a target car, looking at
// it, and eases there so that the car's jolts are softened. The target is `target`, or else
// the car that `spawner` spawned. Runs in the late frame tick, after the cars have moved, and
// follows the car where it is drawn (Transform's presentation), so that the two move as one.

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace vehicle {

class VehicleSpawner;

class CameraFollow : public engine::Component {
public:
    static constexpr std::string_view class_name = "CameraFollow";
    static void describe(engine::ClassBuilder<CameraFollow>& c);

    engine::Ref<engine::GameObject> target;
    engine::Ref<VehicleSpawner> spawner;
    float distance = 6;             // metres behind the target, along its flattened forward
    float height = 2;               // metres above it
    float look_height = 1;          // the point looked at, metres above the target
    float smoothing = 5;            // per second: the share of the gap closed is 1 - e^(-smoothing × dt)
    float rotation_smoothing = 10;  // the same for the turn; 0 or below: no easing

    // The object followed now, or null.
    engine::GameObject* followed() const;
    // Where the rig wants to be for the target's pose.
    engine::Vec3 desired_position(const engine::GameObject& followed) const;

protected:
    void on_late_frame() override;
};

}  // namespace vehicle
