#pragma once
// Whole-number rounding and the numeric patterns the interface prints.
//
// Rounding is of the float value as given: 2.5f is exactly a half and rounds as a half, but a
// computed value such as 0.285f * 100 is 28.4999..., not 28.5, and rounds down. Round at the
// point where the value is produced if a decimal half must count as a half.

#include <string>

namespace engine {

// Halves away from zero: 2.5 -> 3, -2.5 -> -3.
[[nodiscard]] int round_half_away(float v);
// Halves to the even neighbour (banker's rounding): 12.5 -> 12, 13.5 -> 14, -2.5 -> -2.
[[nodiscard]] int round_half_even(float v);
// Both: NaN gives 0; values beyond int's range saturate.

// Pattern "00": rounded to a whole number (halves away from zero), at least two digits:
// 7.4 -> "07", 2.5 -> "03", 123 -> "123", -3 -> "-03". A value that rounds to zero prints
// "00" whatever its sign. NaN and infinities print "nan", "inf", "-inf".
[[nodiscard]] std::string format_00(float v);
// Pattern "0": the same rounding with no minimum width: 63.5 -> "64".
[[nodiscard]] std::string format_0(float v);

}  // namespace engine
