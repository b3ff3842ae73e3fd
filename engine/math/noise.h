#pragma once
// Two-dimensional gradient (Perlin) noise.

namespace engine {

// Smooth, deterministic noise in [0, 1]: exactly 0.5 at every integer lattice point, and
// repeating every 256 units along each axis. Non-finite coordinates give 0.5.
[[nodiscard]] float perlin_noise(float x, float y);

}  // namespace engine
