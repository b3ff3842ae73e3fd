/*
 * Turns one line of UTF-8 into placed glyphs: the text is decoded to choose a font for each
 * character, the fallback is assigned to byte ranges, raqm shapes the line, and the advances are
 * summed into pen positions. Characters and their byte offsets are kept in step, because the font
 * is chosen per character while raqm is addressed in bytes. The pixel size is state on the shared
 * faces, so it is set before metrics are read or text is shaped.
 */
#include "engine/text/text_layout.h"

#include <fribidi.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <raqm.h>

#include <memory>

namespace engine {

namespace {

struct RaqmDeleter {
    void operator()(raqm_t* rq) const { raqm_destroy(rq); }
};

// The font that draws a character: the primary when it has it, else its fallback.
const Font* font_for(const Font& font, char32_t c) {
    // A character that neither font has stays with the primary. Only one level of fallback is
    // looked at.
    if (font.has_glyph(c) || !font.fallback()) return &font;
    return font.fallback()->has_glyph(c) ? font.fallback() : &font;
}

bool right_to_left(const std::vector<char32_t>& text) {
    std::vector<FriBidiCharType> types(text.size());
    std::vector<FriBidiChar> chars(text.begin(), text.end());
    fribidi_get_bidi_types(chars.data(), FriBidiStrIndex(chars.size()), types.data());
    // A text with no strong letter, such as "12:30", has no direction of its own and counts as
    // left to right.
    return FRIBIDI_IS_RTL(fribidi_get_par_direction(types.data(), FriBidiStrIndex(types.size())));
}

}  // namespace

std::vector<char32_t> decode_utf8(std::string_view s, std::vector<std::size_t>* offsets) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        // How many continuation bytes the lead byte announces; -1 marks a byte that cannot start a
        // character. For C3 A9, `extra` is 1, `c` starts as 3, and the loop makes it (3 << 6) |
        // 0x29 = 0xE9.
        const int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
        char32_t c = extra == 0 ? b : extra == 1 ? b & 0x1F : extra == 2 ? b & 0x0F : b & 0x07;
        // A sequence cut short by the end of the text is malformed too.
        bool ok = extra >= 0 && i + std::size_t(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + std::size_t(k)]);
            ok = (n & 0xC0) == 0x80;
            c = (c << 6) | (n & 0x3F);
        }
        if (offsets) offsets->push_back(i);
        out.push_back(ok ? c : U'\uFFFD');
        // After a malformed byte only that byte is skipped, so the next one gets its own chance to
        // start a character.
        i += ok ? std::size_t(extra) + 1 : 1;
    }
    return out;
}

std::optional<ShapedLine> shape_line(const Font& font, int pixel_size, std::string_view utf8, std::string& error) {
    ShapedLine line;
    line.pixel_size = pixel_size;
    font.set_pixel_size(pixel_size);
    if (font.fallback()) font.fallback()->set_pixel_size(pixel_size);
    const FT_Face face = font.face();
    line.ascent = float(face->size->metrics.ascender) / 64;
    // FreeType's metrics are in 1/64 pixel, and its descender is negative below the baseline,
    // hence the sign.
    line.descent = -float(face->size->metrics.descender) / 64;
    if (utf8.empty()) return line;

    std::vector<std::size_t> offsets;
    const std::vector<char32_t> text = decode_utf8(utf8, &offsets);
    line.right_to_left = right_to_left(text);

    std::unique_ptr<raqm_t, RaqmDeleter> rq(raqm_create());
    if (!rq || !raqm_set_text_utf8(rq.get(), utf8.data(), utf8.size()) ||
        !raqm_set_freetype_face(rq.get(), face) || !raqm_set_par_direction(rq.get(), RAQM_DIRECTION_DEFAULT)) {
        error = "raqm could not take the text '" + std::string(utf8) + "'";
        return std::nullopt;
    }
    // Runs of characters the primary font lacks go to the fallback (ranges in bytes).
    for (std::size_t i = 0; i < text.size();) {
        const Font* f = font_for(font, text[i]);
        std::size_t j = i + 1;
        while (j < text.size() && font_for(font, text[j]) == f) ++j;
        if (f != &font) {
            // With a one-byte letter, a two-byte fallback letter and another one-byte letter, the
            // offsets are 0, 1, 3 and the range is 2 bytes from 1.
            const std::size_t end = j < text.size() ? offsets[j] : utf8.size();
            raqm_set_freetype_face_range(rq.get(), f->face(), offsets[i], end - offsets[i]);
        }
        i = j;
    }
    if (!raqm_layout(rq.get())) {
        error = "raqm could not lay out '" + std::string(utf8) + "'";
        return std::nullopt;
    }
    std::size_t count = 0;
    const raqm_glyph_t* glyphs = raqm_get_glyphs(rq.get(), &count);
    float pen = 0;
    line.glyphs.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const raqm_glyph_t& g = glyphs[i];
        const Font* owner = g.ftface == face || !font.fallback() ? &font : font.fallback();
        // The offset moves this glyph alone, as for a mark over a letter; only the advance moves
        // the pen.
        line.glyphs.push_back({owner, g.index, pen + float(g.x_offset) / 64, float(g.y_offset) / 64, g.cluster});
        pen += float(g.x_advance) / 64;
    }
    line.width = pen;
    return line;
}

}  // namespace engine
