/*
 * Chains random steps without end. `startLerp` records where the object is, draws a target and
 * arms the step; `on_frame` moves the object along it and calls `startLerp` again on arrival, so
 * one outside call keeps the wandering going.
 */
#include "game/fx/random_lerp.h"

#include "engine/core/world.h"
#include "engine/math/random.h"

namespace game {

void RandomLerp::describe(engine::ClassBuilder<RandomLerp>& c) {
    c.field("startTime", &RandomLerp::startTime)
        .field("initialPosition", &RandomLerp::initialPosition)
        .field("finalPosition", &RandomLerp::finalPosition)
        .field("isLerping", &RandomLerp::isLerping)
        .field("duration", &RandomLerp::duration)
        .method("startLerp", &RandomLerp::startLerp);
}

void RandomLerp::startLerp() {
    initialPosition = transform().local_position;
    engine::Random& random = engine::default_random();
    // Drawn in this order, so a seeded run wanders the same way.
    const float x = random.range(-0.2f, 0.2f);
    // The height range is lopsided: up to 0.7 above the local origin but at most 0.1 below.
    const float y = random.range(-0.1f, 0.7f);
    const float z = random.range(-0.5f, 0.5f);
    // The target is a local position, not an offset from the current one, so steps cannot add up
    // to a drift.
    finalPosition = {x, y, z};
    startTime = 0;
    isLerping = true;
}

void RandomLerp::on_frame() {
    if (!isLerping) return;
    startTime += world().time().frame_delta;
    const float t = startTime / step_seconds;
    transform().local_position = engine::lerp(initialPosition, finalPosition, t);
    if (t >= 1) {
        isLerping = false;
        startTime = 0;
        startLerp();
    }
}

}  // namespace game
