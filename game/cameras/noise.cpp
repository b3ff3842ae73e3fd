/*
 * Scrolls the seed along the diagonal first, then samples Perlin noise there and stretches it:
 * 0.75 becomes 0.5.
 */
#include "game/cameras/noise.h"

#include "engine/math/noise.h"
#include "engine/math/random.h"

namespace game {

Noise::Noise(float speed_) : speed(speed_) {
    engine::Random& random = engine::default_random();
    seed.x = random.value();
    seed.y = random.value();
}

float Noise::Update(float frame_delta) {
    seed += engine::Vec2{speed * frame_delta, speed * frame_delta};
    return 2 * engine::perlin_noise(seed.x, seed.y) - 1;
}

}  // namespace game
