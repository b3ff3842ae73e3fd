#include "engine/math/number_format.h"

#include <fmt/format.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>

namespace engine {
namespace {

// Every float is exact in double, so halves are detected without error.
double round_away_d(float v) { return std::round(static_cast<double>(v)); }

double round_even_d(float v) {
    const double d = v;
    if (std::fabs(d - std::trunc(d)) == 0.5) return 2.0 * std::round(d / 2.0);
    return std::round(d);
}

int to_int_saturated(double d) {
    if (std::isnan(d)) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

std::string format_whole(float v, int min_digits) {
    // A NaN with its sign bit set would print "-nan".
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
    const double r = round_away_d(v);
    if (r == 0.0) return std::string(static_cast<std::size_t>(min_digits), '0');
    const double magnitude = std::fabs(r);
    std::string text = r < 0.0 ? "-" : "";
    // Below 2^53 the whole number is exact as an integer: the usual case (texts set every
    // frame) printed without the general float formatter.
    if (magnitude < 9007199254740992.0) {
        char digits[20];
        const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<std::int64_t>(magnitude)).ptr;
        const auto count = static_cast<int>(end - digits);
        if (count < min_digits) text.append(static_cast<std::size_t>(min_digits - count), '0');
        return text.append(digits, end);
    }
    // r is a whole number, so "{:.0f}" prints it without any further rounding.
    return text + fmt::format("{:0{}.0f}", magnitude, min_digits);
}

}  // namespace

int round_half_away(float v) { return to_int_saturated(round_away_d(v)); }

int round_half_even(float v) { return to_int_saturated(round_even_d(v)); }

std::string format_00(float v) { return format_whole(v, 2); }

std::string format_0(float v) { return format_whole(v, 1); }

}  // namespace engine
