#pragma once
// InputController: an orbit camera control. Dragging the primary pointer turns the pivot
// about its vertical axis; the scroll wheel scales the pivot, moving the camera nearer or
// farther.

#include "engine/core/component.h"

namespace game {

class InputController : public engine::Component {
public:
    static constexpr std::string_view class_name = "InputController";
    static void describe(engine::ClassBuilder<InputController>& c) {
        c.field("cameraOrbit", &InputController::cameraOrbit).field("rotateSpeed", &InputController::rotateSpeed);
    }

    engine::Ref<engine::GameObject> cameraOrbit;  // the pivot the camera hangs from
    float rotateSpeed = 8;  // degrees per pixel of horizontal pointer movement

protected:
    void on_frame() override;
};

}  // namespace game
