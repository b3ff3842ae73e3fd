/*
 * Paints one sprite in one language, its operations in order, onto a RasterImage. Shapes go
 * straight to draw_shape; text is shaped into glyphs, rendered, measured by its ink, shrunk if too
 * wide, and only then placed and stamped. The two public functions share paint_ops and differ in
 * where the pixels end up: a new bitmap, or memory the caller supplies.
 */
#include "engine/sprites/sprite_raster.h"

#include "engine/math/mathf.h"
#include "engine/text/glyph_raster.h"
#include "engine/text/text_layout.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace engine {

namespace {

struct InkGlyph {
    GlyphBitmap fill, outline;
    int x = 0, y = 0;  // pen position, whole pixels, bottom-up
};

struct InkLine {
    std::vector<InkGlyph> glyphs;
    // The bounds start inside out, so the first inked glyph replaces them all, and lo_x > hi_x
    // means there is no ink.
    int lo_x = INT_MAX, hi_x = INT_MIN, lo_y = INT_MAX, hi_y = INT_MIN;  // ink bounds from the pen origin
    float advance = 0;
};

// Widens the bounds by one glyph bitmap, with y up: at y 0, a top of 10 and a height of 12 span -2
// to 10. Empty bitmaps are skipped so that a space adds nothing.
void grow(InkLine& line, const GlyphBitmap& b, int x, int y) {
    if (b.width == 0 || b.height == 0) return;
    line.lo_x = std::min(line.lo_x, x + b.left);
    line.hi_x = std::max(line.hi_x, x + b.left + b.width);
    line.hi_y = std::max(line.hi_y, y + b.top);
    line.lo_y = std::min(line.lo_y, y + b.top - b.height);
}

InkLine ink(const ShapedLine& shaped, float outline) {
    InkLine line;
    line.advance = shaped.width;
    for (const PlacedGlyph& g : shaped.glyphs) {
        InkGlyph ig;
        // Rounding down keeps the remaining shift from 0 up to 1, even left of the origin: -0.25
        // gives pixel -1 and shift 0.75. The shift goes into the rendering, so horizontal spacing
        // keeps its fractions while the height snaps to whole pixels.
        ig.x = int(std::floor(g.x));
        ig.y = int(std::lround(g.y));
        const float shift = g.x - float(ig.x);
        ig.fill = render_glyph(*g.font, g.glyph, shaped.pixel_size, shift);
        if (outline > 0) ig.outline = render_glyph(*g.font, g.glyph, shaped.pixel_size, shift, outline);
        grow(line, ig.fill, ig.x, ig.y);
        grow(line, ig.outline, ig.x, ig.y);
        line.glyphs.push_back(std::move(ig));
    }
    return line;
}

void stamp(RasterImage& image, const GlyphBitmap& b, int x, int y, const Paint& paint) {
    for (int row = 0; row < b.height; ++row)
        for (int col = 0; col < b.width; ++col) {
            const std::uint8_t c = b.coverage[std::size_t(row * b.width + col)];
            // Bitmap rows run downwards and the image's y runs up, so row 0 lands just below the
            // top edge. With a top of 10 and 12 rows they cover y 9 down to -2, matching the
            // bounds from grow().
            if (c) image.blend(x + b.left + col, y + b.top - 1 - row, paint, float(c) / 255);
        }
}

bool draw_text(RasterImage& image, const TextOp& t, const Paint& paint, Language language, FontLibrary& fonts,
               std::string& error) {
    // Neutral text is never treated as Arabic here, so it uses `font` in both languages.
    const bool arabic = language == Language::arabic && t.bilingual();
    const std::string& text = !t.bilingual() ? t.neutral : arabic ? t.arabic : t.english;
    const Font* font = fonts.open(arabic ? t.font_arabic : t.font, error);
    if (!font) return false;
    int size = std::max(1, int(std::lround(t.size)));
    auto shaped = shape_line(*font, size, text, error);
    if (!shaped) return false;
    InkLine line = ink(*shaped, t.outline);
    // Nothing visible (spaces): the bounds are still empty, and their width would overflow.
    if (line.lo_x > line.hi_x) return true;
    // Too wide for its box: shrink once to fit (the ink decides, borders included).
    const float wide = float(line.hi_x - line.lo_x);
    if (wide > t.size_box.x && wide > 0) {
        // Scales by box over ink, rounding down: size 64 with 128 pixels of ink in a box of 100
        // gives 50. The line is then shaped and rendered afresh, and its outline shrinks in step,
        // from 4 to 3.125.
        size = std::max(1, int(std::floor(float(size) * t.size_box.x / wide)));
        shaped = shape_line(*font, size, text, error);
        if (!shaped) return false;
        line = ink(*shaped, t.outline * float(size) / t.size);
    }
    if (line.lo_x > line.hi_x) return true;
    const float ink_w = float(line.hi_x - line.lo_x), ink_h = float(line.hi_y - line.lo_y);
    float left = 0;
    switch (t.align) {
        case TextAlign::left: left = t.min.x; break;
        case TextAlign::center: left = t.min.x + (t.size_box.x - ink_w) * 0.5f; break;
        case TextAlign::right: left = t.min.x + t.size_box.x - ink_w; break;
    }
    // Subtracting the ink's own start puts the ink, not the pen origin, on the aligned edge: with
    // left 10 and lo_x 2, the origin goes to 8 and the ink begins at 10.
    const int ox = int(std::lround(left)) - line.lo_x;
    const int oy = int(std::lround(t.min.y + (t.size_box.y - ink_h) * 0.5f)) - line.lo_y;
    Paint border;
    border.color = t.outline_color;
    // All borders go down before any fill, or a glyph's border could cover part of its neighbour.
    for (const InkGlyph& g : line.glyphs) stamp(image, g.outline, ox + g.x, oy + g.y, border);
    for (const InkGlyph& g : line.glyphs) stamp(image, g.fill, ox + g.x, oy + g.y, paint);
    return true;
}

}  // namespace

namespace {

bool paint_ops(RasterImage& image, const SpriteDef& sprite, Language language, FontLibrary& fonts, std::string& error) {
    for (std::size_t i = 0; i < sprite.ops.size(); ++i) {
        const DrawOp& op = sprite.ops[i];
        if (const auto* text = std::get_if<TextOp>(&op.shape)) {
            std::string why;
            if (!draw_text(image, *text, op.paint, language, fonts, why)) {
                // `why` holds only the cause; the file, sprite and index of the operation are
                // added here.
                error = sprite.file + ": sprite '" + sprite.name + "': ops[" + std::to_string(i) + "]: " + why;
                return false;
            }
        } else {
            draw_shape(image, op);
        }
    }
    return true;
}

}  // namespace

std::optional<Bitmap> rasterize_sprite(const SpriteDef& sprite, Language language, FontLibrary& fonts,
                                       std::string& error) {
    RasterImage image(sprite.width, sprite.height);
    if (!paint_ops(image, sprite, language, fonts, error)) return std::nullopt;
    return image.to_bitmap();
}

bool rasterize_sprite_into(const SpriteDef& sprite, Language language, FontLibrary& fonts, std::vector<float>& scratch,
                           std::uint8_t* to, std::size_t row_bytes, std::string& error) {
    // Lends the caller's buffer to the image, to be handed back below whether or not painting
    // worked. `to` is written only after every operation has succeeded.
    RasterImage image(sprite.width, sprite.height, std::move(scratch));
    const bool painted = paint_ops(image, sprite, language, fonts, error);
    if (painted) image.write_to(to, row_bytes);
    scratch = image.release();
    return painted;
}

}  // namespace engine
