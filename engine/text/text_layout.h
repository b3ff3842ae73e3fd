#pragma once
// Shaping one line of UTF-8 text with libraqm (FreeType + HarfBuzz + FriBidi): glyph ids and
// pen positions in visual order, left to right on the page, whatever the text's direction.
// Arabic comes out joined (each letter in its contextual form) and right to left; the
// paragraph direction is that of the first strong character.
//
// Units are pixels at the given size; x grows to the right from the line's left end, y up
// from the baseline.

#include "engine/text/font_library.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct PlacedGlyph {
    const Font* font = nullptr;  // the font or its fallback, whichever has the character
    unsigned glyph = 0;          // glyph index in that font
    float x = 0, y = 0;          // pen position of the glyph's origin
    std::size_t cluster = 0;     // byte offset of its first character in the text
};

struct ShapedLine {
    std::vector<PlacedGlyph> glyphs;  // visual order
    float width = 0;                  // advance of the whole line
    float ascent = 0, descent = 0;    // of the primary font at this size (descent > 0 below)
    bool right_to_left = false;
    int pixel_size = 0;
};

// Null, with the reason, when raqm cannot lay the text out. An empty text is an empty line.
[[nodiscard]] std::optional<ShapedLine> shape_line(const Font& font, int pixel_size, std::string_view utf8,
                                                   std::string& error);

// Decodes UTF-8; a malformed byte reads as U+FFFD.
std::vector<char32_t> decode_utf8(std::string_view utf8, std::vector<std::size_t>* byte_offsets = nullptr);

}  // namespace engine
