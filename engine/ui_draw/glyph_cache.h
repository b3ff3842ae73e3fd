#pragma once
// GlyphCache: glyph coverage bitmaps of live labels in one single-channel texture, rendered
// with FreeType on first use and packed in shelves. When the texture is full, get() says so;
// the painter draws what it has batched, clears the cache and asks again.

#include "engine/text/font_library.h"

#include <map>
#include <optional>
#include <tuple>

namespace engine {

class GlyphCache {
public:
    struct Slot {
        int x = 0, y = 0, width = 0, height = 0;  // in the texture, rows from the top
        int left = 0, top = 0;                    // bitmap offset from the pen, pixels (top: up)
    };

    explicit GlyphCache(int size = 1024);  // GL context current
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // The glyph's slot (an empty bitmap gives a zero-size slot); null when the texture is full.
    const Slot* get(const Font& font, unsigned glyph, int pixel_size);
    void clear();
    unsigned texture() const { return texture_; }
    int size() const { return size_; }
    std::size_t count() const { return slots_.size(); }

private:
    int size_;
    unsigned texture_ = 0;
    std::map<std::tuple<const Font*, unsigned, int>, Slot> slots_;
    int x_ = 1, y_ = 1, shelf_ = 0;
};

}  // namespace engine
