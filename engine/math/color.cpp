/*
 * Converts colours to and from hex text and blends them. Parsing turns each pair of digits into a
 * byte and then a 0..1 float; printing runs the other way, so a parsed colour prints back with the
 * same channel bytes.
 */
#include "engine/math/color.h"

#include "engine/math/mathf.h"

#include <fmt/format.h>

#include <cmath>

namespace engine {
namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads two[0] and two[1] unchecked, so the caller must pass two characters: "80" gives 128 / 255,
// about 0.502.
std::optional<float> hex_channel(std::string_view two) {
    const int hi = hex_digit(two[0]);
    const int lo = hex_digit(two[1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    return static_cast<float>(hi * 16 + lo) / 255.0f;
}

unsigned channel_byte(float v) {
    // clamp01 would let NaN through, since both its comparisons are false, and lround has no
    // defined result for it.
    if (std::isnan(v)) return 0;
    return static_cast<unsigned>(std::lround(clamp01(v) * 255.0f));
}

}  // namespace

Color lerp(Color a, Color b, float t) {
    t = clamp01(t);
    return {lerp_unclamped(a.r, b.r, t), lerp_unclamped(a.g, b.g, t),
            lerp_unclamped(a.b, b.b, t), lerp_unclamped(a.a, b.a, t)};
}

std::optional<Color> from_hex(std::string_view text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    float channels[4] = {1, 1, 1, 1};
    // Seven characters run i = 0..2 and leave alpha at its initial 1; nine also fill it at i = 3.
    for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
        const auto v = hex_channel(text.substr(1 + i * 2, 2));
        if (!v) return std::nullopt;
        channels[i] = *v;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string to_hex(Color c) {
    return fmt::format("#{:02X}{:02X}{:02X}{:02X}", channel_byte(c.r), channel_byte(c.g),
                       channel_byte(c.b), channel_byte(c.a));
}

}  // namespace engine
