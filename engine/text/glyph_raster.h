#pragma once
// One glyph as an 8-bit coverage bitmap (FreeType's anti-aliased renderer), optionally the
// glyph widened by an outline of `outline` pixels (FreeType's stroker) for bordered text.

#include "engine/text/font_library.h"

#include <cstdint>
#include <vector>

namespace engine {

struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0;  // from the pen position to the bitmap's left column, pixels
    int top = 0;   // from the baseline up to the bitmap's top row, pixels
    std::vector<std::uint8_t> coverage;  // rows from the top
};

// `shift_x` (0..1 pixel) moves the outline before rendering, for sub-pixel placement. A
// glyph FreeType cannot render gives an empty bitmap.
GlyphBitmap render_glyph(const Font& font, unsigned glyph, int pixel_size, float shift_x = 0, float outline = 0);

}  // namespace engine
