#pragma once
// RotateLoading: the spinning loading icon. Turns about its own z axis by speed / 75 degrees
// each frame (per frame, not per second).

#include "engine/core/component.h"

namespace game {

class RotateLoading : public engine::Component {
public:
    static constexpr std::string_view class_name = "RotateLoading";
    static void describe(engine::ClassBuilder<RotateLoading>& c) { c.field("speed", &RotateLoading::speed); }

    float speed = 0;

protected:
    void on_frame() override;
};

}  // namespace game
