#pragma once
// Camera: what a renderer draws the scene through. Headless runs keep the values only. The
// component's enabled switch says whether it draws; the main camera is the live, enabled
// camera on an object tagged "MainCamera".

#include "engine/core/component.h"

namespace engine {

class World;

class Camera : public Component {
public:
    static constexpr std::string_view class_name = "Camera";
    static void describe(ClassBuilder<Camera>& c) {
        c.field("field_of_view", &Camera::field_of_view)
            .field("near_clip", &Camera::near_clip)
            .field("far_clip", &Camera::far_clip);
    }

    static constexpr std::string_view main_tag = "MainCamera";

    float field_of_view = 60;  // vertical, degrees
    float near_clip = 0.3f;    // metres
    float far_clip = 1000;
};

// The first active, enabled camera whose object is tagged "MainCamera", or null.
[[nodiscard]] Camera* find_main_camera(const World& world);

void add_camera_classes(ClassRegistry& registry);

}  // namespace engine
