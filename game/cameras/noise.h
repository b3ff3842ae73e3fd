#pragma once
// Noise: a scrolling Perlin-noise generator. Not a component: scripts own them.

#include "engine/math/vec.h"

namespace game {

class Noise {
public:
    // Seeds from two uniform draws of the default random generator, in x, y order.
    explicit Noise(float speed);

    // One sample in -1..1; then the seed scrolls by `speed` × `frame_delta` on both axes.
    // The frame's scaled delta comes in as an argument: a plain object sees no clock.
    float Update(float frame_delta);

    engine::Vec2 seed;
    float speed = 0;
};

}  // namespace game
