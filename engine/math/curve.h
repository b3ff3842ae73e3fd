#pragma once
// Keyframed curves: a value over time, cubic Hermite between keys.

#include <vector>

namespace engine {

// Tangents are slopes (value per unit of time) on either side of the key.
struct Keyframe {
    float time = 0, value = 0, in_tangent = 0, out_tangent = 0;

    constexpr bool operator==(const Keyframe&) const = default;
};

struct Curve {
    // Sorted by time; from_keys sorts. Keys sharing a time make a jump, the later one
    // holding from that time on.
    std::vector<Keyframe> keys;

    // Between two keys: cubic Hermite with the left key's out-tangent and the right key's
    // in-tangent. Before the first key the first value, after the last key the last value
    // (NaN counts as before); an empty curve is 0.
    [[nodiscard]] float evaluate(float t) const;

    // The keys sorted by time (keys sharing a time keep their order).
    [[nodiscard]] static Curve from_keys(std::vector<Keyframe> keys);
    // From (t0, v0) to (t1, v1), flat at both ends: slow out, fast through the middle, slow in.
    [[nodiscard]] static Curve ease_in_out(float t0, float v0, float t1, float v1);
    // A straight line from (t0, v0) to (t1, v1); flat if t0 == t1.
    [[nodiscard]] static Curve linear(float t0, float v0, float t1, float v1);
    // v from t0 to t1 (and, being clamped, everywhere).
    [[nodiscard]] static Curve constant(float t0, float t1, float v);

    bool operator==(const Curve&) const = default;
};

}  // namespace engine
