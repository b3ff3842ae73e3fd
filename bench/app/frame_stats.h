#pragma once
// Figures of a run of frames: milliseconds of a duration and percentiles of a list.

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

using clock_type = std::chrono::steady_clock;

inline double ms(clock_type::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <class T>
T percentile(std::vector<T> values, int p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * std::size_t(p) / 100)];
}

}  // namespace bench
