/*
 * Loads one glyph's outline, shifts it, and renders it either as it is or widened by the stroker,
 * then copies the pixels out of FreeType's memory. The pixel size is set on the shared face at
 * each call, so calls with different sizes can follow one another.
 */
#include "engine/text/glyph_raster.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <cmath>

namespace engine {

namespace {

GlyphBitmap copy_bitmap(const FT_Bitmap& bitmap, int left, int top) {
    GlyphBitmap out;
    out.width = int(bitmap.width);
    out.height = int(bitmap.rows);
    out.left = left;
    out.top = top;
    // The copy is packed, while FreeType's rows lie `pitch` bytes apart, which can be more than
    // the width.
    out.coverage.resize(std::size_t(out.width) * std::size_t(out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.coverage[std::size_t(y * out.width + x)] = bitmap.buffer[y * bitmap.pitch + x];
    return out;
}

}  // namespace

GlyphBitmap render_glyph(const Font& font, unsigned glyph, int pixel_size, float shift_x, float outline) {
    font.set_pixel_size(pixel_size);
    FT_Face face = font.face();
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return {};
    // FreeType counts outlines in 1/64 pixel: a shift of 0.5 becomes 32.
    FT_Outline_Translate(&face->glyph->outline, FT_Pos(std::lround(shift_x * 64)), 0);
    if (outline <= 0) {
        if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0) return {};
        return copy_bitmap(face->glyph->bitmap, face->glyph->bitmap_left, face->glyph->bitmap_top);
    }
    FT_Glyph g = nullptr;
    if (FT_Get_Glyph(face->glyph, &g) != 0) return {};
    FT_Stroker stroker = nullptr;
    FT_Stroker_New(face->glyph->library, &stroker);
    FT_Stroker_Set(stroker, FT_Fixed(std::lround(outline * 64)), FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND, 0);
    GlyphBitmap out;
    // The 0 picks the outer border. The closing 1 in both calls frees the glyph passed in and puts
    // the new one in `g`, so a single FT_Done_Glyph below is enough.
    if (FT_Glyph_StrokeBorder(&g, stroker, 0, 1) == 0 && FT_Glyph_To_Bitmap(&g, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
        auto* bitmap_glyph = reinterpret_cast<FT_BitmapGlyph>(g);
        out = copy_bitmap(bitmap_glyph->bitmap, bitmap_glyph->left, bitmap_glyph->top);
    }
    FT_Stroker_Done(stroker);
    FT_Done_Glyph(g);
    return out;
}

}  // namespace engine
