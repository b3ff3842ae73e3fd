/*
 * Evaluates keyframed curves and builds a few common shapes. The builders go through from_keys,
 * whose sort sets up the time order that evaluate's binary search relies on; code that fills keys
 * directly must keep that order itself.
 */
#include "engine/math/curve.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace engine {
namespace {

bool earlier(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

float Curve::evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    assert(std::is_sorted(keys.begin(), keys.end(), earlier) && "curve keys must be sorted by time");
    // Negated so that NaN, which fails every ordered comparison, returns here instead of reaching
    // the search.
    if (!(t >= keys.front().time)) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;

    // The first key after t exists and is not the first key, so the segment has length > 0;
    // of keys sharing a time, the last one begins the segment.
    const auto right = std::upper_bound(keys.begin(), keys.end(), t,
                                        [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& a = *(right - 1);
    const Keyframe& b = *right;
    const double dt = static_cast<double>(b.time) - a.time;
    const double s = (t - static_cast<double>(a.time)) / dt;
    const double s2 = s * s, s3 = s2 * s;
    const double h00 = 2.0 * s3 - 3.0 * s2 + 1.0;
    const double h10 = s3 - 2.0 * s2 + s;
    const double h01 = -2.0 * s3 + 3.0 * s2;
    const double h11 = s3 - s2;
    // Tangents are per unit of time, so dt scales them to the 0..1 segment. For ease_in_out(0, 0,
    // 2, 10) at t = 0.5, s is 0.25, h01 is 0.15625 and the result is 1.5625.
    return static_cast<float>(h00 * a.value + h10 * dt * a.out_tangent + h01 * b.value +
                              h11 * dt * b.in_tangent);
}

Curve Curve::from_keys(std::vector<Keyframe> keys) {
    std::stable_sort(keys.begin(), keys.end(), earlier);
    return Curve{std::move(keys)};
}

Curve Curve::ease_in_out(float t0, float v0, float t1, float v1) {
    return from_keys({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

Curve Curve::linear(float t0, float v0, float t1, float v1) {
    // With both tangents equal to the slope the cubic reduces to a straight line. Equal times
    // would divide by zero.
    const float slope = t0 == t1 ? 0.0f : (v1 - v0) / (t1 - t0);
    return from_keys({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

Curve Curve::constant(float t0, float t1, float v) { return from_keys({{t0, v, 0, 0}, {t1, v, 0, 0}}); }

}  // namespace engine
