#pragma once
// CameraController: a look-at camera. It puts `cameraOrbit` on the target once, then keeps
// its own object turned towards the target, world up as up.

#include "engine/core/component.h"

namespace game {

class CameraController : public engine::Component {
public:
    static constexpr std::string_view class_name = "CameraController";
    static void describe(engine::ClassBuilder<CameraController>& c) {
        c.field("cameraOrbit", &CameraController::cameraOrbit).field("target", &CameraController::target);
    }

    engine::Ref<engine::GameObject> cameraOrbit;
    engine::Ref<engine::GameObject> target;

protected:
    void on_start() override;
    void on_frame() override;
};

}  // namespace game
