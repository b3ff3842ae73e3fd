#pragma once
// RandomLerp: makes its object wander about its local origin, from one random point to the
// next every 2.5 scaled seconds, once started.

#include "engine/core/component.h"
#include "engine/math/vec.h"

namespace game {

class RandomLerp : public engine::Component {
public:
    static constexpr std::string_view class_name = "RandomLerp";
    static void describe(engine::ClassBuilder<RandomLerp>& c);

    static constexpr float step_seconds = 2.5f;

    // Starts a step from the current local position to a new random point.
    void startLerp();

    float startTime = 0;  // seconds into the running step
    engine::Vec3 initialPosition, finalPosition;  // local
    bool isLerping = false;
    float duration = 2.5f;  // carried for the scene; every step lasts step_seconds

protected:
    void on_frame() override;
};

}  // namespace game
