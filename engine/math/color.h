#pragma once
// RGBA colours, each channel 0..1 (alpha 1 = opaque).

#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    static constexpr Color yellow() { return {1, 1, 0, 1}; }

    constexpr bool operator==(const Color&) const = default;
};

// Channel by channel, t clamped to 0..1.
[[nodiscard]] Color lerp(Color a, Color b, float t);

// "#RRGGBB" (opaque) or "#RRGGBBAA", hex digits in either case; nothing else is accepted.
[[nodiscard]] std::optional<Color> from_hex(std::string_view text);
// "#RRGGBBAA" in upper case, each channel clamped to 0..1 and rounded to the nearest 1/255
// (NaN reads as 0).
[[nodiscard]] std::string to_hex(Color c);

}  // namespace engine
