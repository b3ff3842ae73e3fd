#pragma once
// CameraControl: a person turns the camera around a pivot by dragging the primary pointer
// and zooms with the scroll axis. `orbit` and `zoom` switch either input; the component's
// enabled switch takes both away (the game switches it off during a race).

#include "engine/core/component.h"

namespace vehicle {

class CameraControl : public engine::Component {
public:
    static constexpr std::string_view class_name = "CameraControl";
    static void describe(engine::ClassBuilder<CameraControl>& c) {
        c.field("pivot", &CameraControl::pivot)
            .field("orbit", &CameraControl::orbit)
            .field("zoom", &CameraControl::zoom)
            .field("orbit_speed", &CameraControl::orbit_speed)
            .field("zoom_speed", &CameraControl::zoom_speed)
            .field("min_distance", &CameraControl::min_distance)
            .field("max_distance", &CameraControl::max_distance);
    }

    engine::Ref<engine::GameObject> pivot;  // the point turned around; nothing moves while unset
    bool orbit = true;
    bool zoom = true;
    float orbit_speed = 0.3f;  // degrees per pixel of pointer movement
    float zoom_speed = 2;      // metres per unit of scroll
    float min_distance = 3;    // metres from the pivot
    float max_distance = 15;

protected:
    void on_frame() override;
};

}  // namespace vehicle
