#pragma once
// SpriteAtlas: every sprite picture painted and packed into square pages (premultiplied
// RGBA, rows from the top), with each picture's place by name. Built once at start in
// window runs; headless runs never build it.
//
// Packing is by shelves: pictures sorted by height, tallest first, each put on the first row
// (shelf) with room left, else on a new row of the first page with rows to spare, else on a
// new page. Pictures keep `padding` transparent pixels between them so that filtering never
// bleeds. A page is `page_size` wide and as tall as its rows need (page_height: the last
// page is often far from full); each page comes with its mip levels, every texel the mean of
// the 2 x 2 above it, as a GPU's mip generation makes them.
//
// The places depend on the sprites' sizes alone: plan_atlas gives them without painting (an
// atlas read back from a cache is checked against them).
//
// Pictures are packed in sets of pages of their own: each named set (SpriteDef::pages: sprites
// that only some scenes draw); the rest, the main pages (language-neutral and English pictures,
// the language a game starts in); and the Arabic pictures of bilingual sprites, apart for each
// of those sets.
// Only the main pages are needed from the start: the others can stay off the GPU until a
// picture of theirs is drawn, and leave it while none is.

#include "engine/sprites/raster_image.h"
#include "engine/sprites/sprite_library.h"
#include "engine/text/font_library.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

struct PackedRect {
    int page = 0;
    int x = 0, y = 0;  // top-left pixel in the page, rows from the top
    int width = 0, height = 0;
};

// Places rectangles of these sizes (in their order in the result); a size larger than a
// page is an error (empty result, the reason in `error`).
[[nodiscard]] std::vector<PackedRect> pack_shelves(const std::vector<std::pair<int, int>>& sizes, int page_size,
                                                   int padding, std::string& error);

struct AtlasEntry {
    PackedRect rect;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // texture coordinates of the left/top and right/bottom edges
};

// What a page holds: language-neutral and English pictures (main), those of a named set, or
// the Arabic pictures of bilingual sprites.
enum class PageKind { main, named_set, arabic };

struct SpriteAtlas {
    int page_size = 0;
    std::vector<Bitmap> pages;
    std::vector<PageKind> kinds;  // of each page
    std::vector<std::vector<Bitmap>> mips;  // of each page: levels 1, 2, ... down to 1 x 1
    std::map<std::string, AtlasEntry, std::less<>> entries;
    double build_seconds = 0;  // painting and packing (or reading it back), measured
    bool read_from_cache = false;  // read back from a cache file (atlas_cache.h), not painted

    const AtlasEntry* find(std::string_view name) const {
        const auto it = entries.find(name);
        return it == entries.end() ? nullptr : &it->second;
    }
};

inline constexpr int atlas_page_size = 2048;

// The rows of a page whose pictures reach down to row `rows`: a power of two up to 128, then
// a multiple of 128, at most `page_size`.
[[nodiscard]] int page_height(int rows, int page_size);

// The next mip level: half the size (at least 1), each texel the rounded mean of the (up to)
// 2 x 2 texels it covers.
[[nodiscard]] Bitmap half_level(const Bitmap& level);

// The atlas's places and page sizes, with no pixels (pages and mip levels empty). Null, with
// the reason, when a picture is larger than a page.
[[nodiscard]] std::optional<SpriteAtlas> plan_atlas(const SpriteLibrary& library, std::string& error,
                                                    int page_size = atlas_page_size);

// Which pages are drawn from from the start (the main ones), by page.
[[nodiscard]] std::vector<bool> pages_needed_at_start(const SpriteAtlas& atlas);

// Makes the mip levels of page `page` from its pixels.
void add_mip_levels(SpriteAtlas& atlas, std::size_t page);
// The sizes of a page's mip levels, as add_mip_levels makes them.
[[nodiscard]] std::vector<std::pair<int, int>> mip_sizes(int width, int height);
// The bytes of a page's pixels and its mip levels.
[[nodiscard]] std::size_t page_bytes(const Bitmap& page);

// Rows of a page's level handed on as they come: level 0 is the page, 1, 2, ... its mip levels;
// `rows` rows of `width` RGBA pixels from row `first_row` (rows from the top).
using PageRows = std::function<void(std::size_t level, int width, int first_row, int rows, const std::uint8_t* rgba)>;

// Called on a painting thread once page `page` of `atlas` has all its pixels and mip levels;
// it may take them (move them out). Pages finish in about their order.
using PageDone = std::function<void(SpriteAtlas& atlas, std::size_t page)>;

// Paints the pictures of the pages of `atlas` (planned, or built) for which `wanted` is true
// (on several threads), making each such page's pixels and mip levels. False, with the
// reason, when a sprite fails; pages finished before the failure may have gone to `done`.
[[nodiscard]] bool paint_pages(const SpriteLibrary& library, SpriteAtlas& atlas, const std::vector<bool>& wanted,
                               std::string& error, const PageDone& done = {});

// Paints every picture of the library (on several threads) and packs them. Null, with the
// reason, when a sprite fails (a font that cannot be opened names its file and package);
// pages finished before the failure may have gone to `done`.
[[nodiscard]] std::optional<SpriteAtlas> build_atlas(const SpriteLibrary& library, std::string& error,
                                                     int page_size = atlas_page_size, const PageDone& done = {});

}  // namespace engine
