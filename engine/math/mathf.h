#pragma once
// Scalar helpers: clamping, interpolation, angle wrapping, remainders and truncation.
// Angles are in degrees.

namespace engine {

inline constexpr float pi = 3.14159265358979323846f;
inline constexpr float deg_to_rad = pi / 180.0f;
inline constexpr float rad_to_deg = 180.0f / pi;

[[nodiscard]] float clamp(float v, float lo, float hi);
[[nodiscard]] int clamp(int v, int lo, int hi);
[[nodiscard]] float clamp01(float v);

// a + (b - a) * t, with t clamped to 0..1.
[[nodiscard]] float lerp(float a, float b, float t);
[[nodiscard]] float lerp_unclamped(float a, float b, float t);
// Where v lies between a and b as 0..1 (clamped); 0 when a == b.
[[nodiscard]] float inverse_lerp(float a, float b, float v);

// The shortest signed turn from a to b, in (-180, 180].
[[nodiscard]] float delta_angle(float a, float b);
// Shortest-way angle interpolation: a + delta_angle(a, b) * clamp01(t). The result is not
// wrapped: 359 towards 1 by half gives 360.
[[nodiscard]] float lerp_angle(float a, float b, float t);

// The remainder of a / b with the sign of a (C's fmod): -7 rem 3 = -1. NaN when b == 0.
[[nodiscard]] float float_remainder(float a, float b);
// Toward zero: -2.7 -> -2. NaN gives 0; values beyond int's range saturate.
[[nodiscard]] int truncate_to_int(float v);
// Wraps t into [0, length); length must be positive.
[[nodiscard]] float repeat(float t, float length);

// Steps current towards target by at most max_delta, never past it.
[[nodiscard]] float move_towards(float current, float target, float max_delta);
// Equal within 1e-6, relative to the larger magnitude once that exceeds 1.
[[nodiscard]] bool approximately(float a, float b);
// -1 for negative values, +1 otherwise (zero counts as positive).
[[nodiscard]] float sign(float v);

}  // namespace engine
