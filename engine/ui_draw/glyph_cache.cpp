/*
 * Renders glyphs on first request and packs them left to right on shelves in one square GL
 * texture. get() answers from the slot map or renders, places and uploads; clear() empties the map
 * and restarts packing at the corner. Making, destroying and uploading need the GL context
 * current.
 */
#include "engine/ui_draw/glyph_cache.h"

#include "engine/text/glyph_raster.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

namespace engine {

GlyphCache::GlyphCache(int size) : size_(size) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Zeroed because uploads write only glyph rectangles, while linear filtering also reads the
    // texels beside them.
    const std::vector<std::uint8_t> zero(std::size_t(size) * std::size_t(size), 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, zero.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

GlyphCache::~GlyphCache() { glDeleteTextures(1, &texture_); }

// Slot pointers handed out by get() dangle after this.
void GlyphCache::clear() {
    slots_.clear();
    x_ = y_ = 1;
    shelf_ = 0;
}

const GlyphCache::Slot* GlyphCache::get(const Font& font, unsigned glyph, int pixel_size) {
    const auto key = std::make_tuple(&font, glyph, pixel_size);
    if (auto it = slots_.find(key); it != slots_.end()) return &it->second;
    const GlyphBitmap b = render_glyph(font, glyph, pixel_size);
    Slot slot{0, 0, b.width, b.height, b.left, b.top};
    if (b.width > 0 && b.height > 0) {
        // At size 1024, x_ 1000 and width 30 give 1031, so a new shelf starts, one texel below the
        // tallest glyph of this one.
        if (x_ + b.width + 1 > size_) {
            x_ = 1;
            y_ += shelf_ + 1;
            shelf_ = 0;
        }
        if (y_ + b.height + 1 > size_ || b.width + 2 > size_) return nullptr;
        slot.x = x_;
        slot.y = y_;
        x_ += b.width + 1;
        shelf_ = std::max(shelf_, b.height);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x, slot.y, b.width, b.height, GL_RED, GL_UNSIGNED_BYTE,
                        b.coverage.data());
    }
    return &slots_.emplace(key, slot).first->second;
}

}  // namespace engine
