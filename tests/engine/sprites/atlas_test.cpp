// Painting sprites and packing them into atlas pages.

#include "engine/sprites/atlas_pages.h"
#include "engine/sprites/sprite_atlas.h"
#include "engine/sprites/sprite_raster.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <set>

namespace engine {
namespace {

// Checks the way from sprites to atlas pages step by step: packing rectangles, painting a sprite's
// shapes into premultiplied pixels, then build_atlas(), which does both for a whole library and
// adds mip levels. The atlas tests go through the entries as a drawing caller would: they find a
// picture by name, take its page and rectangle, and look at the pixels there. One test passes the
// finished pages through AtlasPages to see which keep their pixels. Tests that need real text skip
// themselves when the Noto font is not installed.
bool overlap(const PackedRect& a, const PackedRect& b, int padding) {
    return a.page == b.page && a.x < b.x + b.width + padding && b.x < a.x + a.width + padding &&
           a.y < b.y + b.height + padding && b.y < a.y + a.height + padding;
}

TEST(ShelfPacking, EveryRectangleSitsInsideItsPageApartFromTheOthers) {
    struct Case {
        const char* what;
        int count, max_side, page;
        int want_pages_at_least;
    };
    // A side of 250 with 2 of padding at both ends takes 254 of 256, so even the largest rectangle
    // fits a page and packing has no reason to fail.
    const Case cases[] = {
        {"a few small", 12, 40, 256, 1},
        {"many mixed", 300, 120, 512, 2},
        {"tall and wide", 40, 250, 256, 2},
    };
    for (const Case& c : cases) {
        // The fixed seed repeats the same sizes from run to run. Standard libraries may still turn
        // the generator's numbers into different sizes, so the page counts are lower bounds, not
        // exact values.
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> side(1, c.max_side);
        std::vector<std::pair<int, int>> sizes;
        for (int i = 0; i < c.count; ++i) sizes.emplace_back(side(rng), side(rng));
        std::string error;
        const auto rects = pack_shelves(sizes, c.page, 2, error);
        ASSERT_EQ(rects.size(), sizes.size()) << c.what << ": " << error;
        int pages = 0;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const PackedRect& r = rects[i];
            EXPECT_EQ(r.width, sizes[i].first) << c.what;
            EXPECT_EQ(r.height, sizes[i].second) << c.what;
            EXPECT_GE(r.x, 2) << c.what;
            EXPECT_GE(r.y, 2) << c.what;
            EXPECT_LE(r.x + r.width + 2, c.page) << c.what;
            EXPECT_LE(r.y + r.height + 2, c.page) << c.what;
            pages = std::max(pages, r.page + 1);
            // Each pair is checked once, and 2 clear pixels must lie between neighbours. A
            // rectangle at x 2 and 10 wide lets the next one on its shelf start at 14; at 13 it
            // would count as overlapping.
            for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(overlap(r, rects[j], 2)) << c.what << ": " << i << " and " << j;
        }
        EXPECT_GE(pages, c.want_pages_at_least) << c.what;
    }
    std::string error;
    // 300 is wider than a page of 256, so no number of pages would help. The result is empty, and
    // the message names the size that does not fit.
    EXPECT_TRUE(pack_shelves({{300, 10}}, 256, 2, error).empty());
    EXPECT_NE(error.find("300 x 10"), std::string::npos) << error;
}

// A stroke of 0 fills the shape; a larger one draws its outline that wide, which turns a circle
// into a ring.
DrawOp filled(decltype(DrawOp::shape) shape, Color color, float stroke = 0) {
    DrawOp op;
    op.shape = std::move(shape);
    op.paint.color = color;
    op.stroke = stroke;
    return op;
}

// Rows from the top in the bitmap; y from the bottom in sprite coordinates.
const std::uint8_t* pixel(const Bitmap& b, int x, int y) { return b.at(x, b.height - 1 - y); }

TEST(SpriteRaster, ShapesCoverTheirInsideWithAntiAliasedPremultipliedEdges) {
    SpriteDef s{"s", "test", 40, 40, {}};
    s.ops.push_back(filled(RectOp{{10, 10}, {20, 10}, 0}, {1, 0, 0, 0.5f}));
    s.ops.push_back(filled(CircleOp{{20, 30}, 6}, {0, 0, 1, 1}, 2));
    // The order of the ops matters. The top of the blue ring, 6 above its centre at y 30, passes
    // through the same pixel (20, 36) as this arc, 16 above y 20. Green is found there only
    // because later ops are painted over earlier ones.
    s.ops.push_back(filled(ArcOp{{20, 20}, 16, 4, 80, 100}, {0, 1, 0, 1}));
    FontLibrary fonts({});
    std::string error;
    const auto b = rasterize_sprite(s, Language::english, fonts, error);
    ASSERT_TRUE(b) << error;
    // Half-transparent red inside the rectangle, premultiplied; nothing outside.
    EXPECT_EQ(pixel(*b, 15, 15)[0], 128);
    // Half of 255 is 127.5, rounded to 128. Red equals alpha because the colour is already
    // multiplied by it; without that, red would read 255.
    EXPECT_EQ(pixel(*b, 15, 15)[3], 128);
    EXPECT_EQ(pixel(*b, 5, 15)[3], 0);
    EXPECT_EQ(pixel(*b, 15, 5)[3], 0);
    // The ring: blue on its edge, clear in its middle.
    EXPECT_EQ(pixel(*b, 25, 30)[2], 255);
    EXPECT_EQ(pixel(*b, 20, 30)[3], 0);
    // The arc: green at its middle angle (straight up), nothing at 45 degrees.
    EXPECT_EQ(pixel(*b, 20, 36)[1], 255);
    // The pixel's middle is 11.5 across and 11.5 up from the arc's centre, about 16.3 away. That
    // is within the arc's width, so only the sweep of 80 to 100 degrees keeps it clear.
    EXPECT_EQ(pixel(*b, 31, 31)[3], 0);

    // An edge through the middle of a pixel covers half of it.
    SpriteDef edge{"e", "test", 4, 4, {filled(RectOp{{0, 0}, {2.5f, 4}, 0}, {1, 1, 1, 1})}};
    const auto e = rasterize_sprite(edge, Language::english, fonts, error);
    ASSERT_TRUE(e) << error;
    EXPECT_EQ(pixel(*e, 1, 1)[3], 255);
    // The rectangle ends at 2.5, so pixel 2 is half covered: 127.5, which may be rounded either
    // way.
    EXPECT_NEAR(pixel(*e, 2, 1)[3], 128, 1);
    EXPECT_EQ(pixel(*e, 3, 1)[3], 0);
}

TEST(SpriteRaster, AMissingFontIsAnErrorNamingTheSpriteAndThePackage) {
    TextOp t;
    t.english = "GO";
    t.arabic = "انطلق";
    t.font = t.font_arabic = "sans";
    t.size_box = {64, 32};
    SpriteDef s{"go", "content/sprites/x.json", 64, 32, {filled(t, Color::white())}};
    FontLibrary fonts({{"sans", "/nonexistent/Gone-Bold.ttf", "fonts-noto-core", ""}});
    std::string error;
    // Painted in Arabic, so the font is the one named by font_arabic. The message has to lead back
    // to the sprite's source and name, the font file and the package that holds it.
    EXPECT_FALSE(rasterize_sprite(s, Language::arabic, fonts, error));
    EXPECT_NE(error.find("content/sprites/x.json: sprite 'go'"), std::string::npos) << error;
    EXPECT_NE(error.find("/nonexistent/Gone-Bold.ttf"), std::string::npos) << error;
    EXPECT_NE(error.find("fonts-noto-core"), std::string::npos) << error;
}

TEST(SpriteAtlas, OneSpriteThatCannotBePaintedFailsTheAtlasNamingIt) {
    // Many plain sprites around the broken one: the painting threads stop and report it.
    SpriteLibrary lib;
    lib.fonts = {{"sans", "/nonexistent/Gone-Bold.ttf", "fonts-noto-core", ""}};
    for (int i = 0; i < 40; ++i)
        lib.sprites.push_back({"box" + std::to_string(i), "t", 16, 16, {filled(RectOp{{0, 0}, {16, 16}, 0}, Color::red())}});
    TextOp t;
    t.english = "GO";
    t.font = t.font_arabic = "sans";
    t.size_box = {64, 32};
    // Put in the middle, so there are 20 sound sprites before it and 20 after it. Whichever thread
    // meets it, the error must name this sprite.
    lib.sprites.insert(lib.sprites.begin() + 20, SpriteDef{"go", "content/sprites/x.json", 64, 32, {filled(t, Color::white())}});
    std::string error;
    EXPECT_FALSE(build_atlas(lib, error, 256));
    EXPECT_NE(error.find("sprite 'go'"), std::string::npos) << error;
    EXPECT_NE(error.find("/nonexistent/Gone-Bold.ttf"), std::string::npos) << error;
}

// Pictures whose canvas and page are more than the painters may hold at once (two of
// 2040 x 1400: 46 MB of canvas, 11 MB of page) among small ones: they are still painted (with
// nothing else beside them), and every picture lands whole.
TEST(SpriteAtlas, PicturesLargerThanThePaintersMayHoldAtOnceStillLandWhole) {
    SpriteLibrary lib;
    const Color colours[] = {Color::red(), Color::green(), Color::blue()};
    for (int i = 0; i < 30; ++i)
        lib.sprites.push_back({"box" + std::to_string(i), "t", 24, 24, {filled(RectOp{{0, 0}, {24, 24}, 0}, colours[i % 3])}});
    // The large pictures go in at places 0 and 10, so that small ones wait behind and between
    // them. A painter that waited for enough room for a large one would never finish.
    for (int i = 0; i < 2; ++i)
        lib.sprites.insert(lib.sprites.begin() + 10 * i,
                           SpriteDef{"big" + std::to_string(i), "t", 2040, 1400, {filled(RectOp{{0, 0}, {2040, 1400}, 0}, colours[i])}});
    std::string error;
    const auto atlas = build_atlas(lib, error);
    ASSERT_TRUE(atlas) << error;
    for (const SpriteDef& s : lib.sprites) {
        const AtlasEntry& e = *atlas->find(s.name);
        const Bitmap& page = atlas->pages[std::size_t(e.rect.page)];
        const Color want = s.ops[0].paint.color;
        // The first, last and middle pixels are looked at. A picture cut short, shifted or painted
        // over by a neighbour would show at one of the corners.
        for (const auto& [x, y] : {std::pair{0, 0}, {e.rect.width - 1, e.rect.height - 1}, {e.rect.width / 2, e.rect.height / 2}}) {
            const std::uint8_t* px = page.at(e.rect.x + x, e.rect.y + y);
            EXPECT_EQ(px[0], want.r > 0 ? 255 : 0) << s.name << " at " << x << ", " << y;
            EXPECT_EQ(px[2], want.b > 0 ? 255 : 0) << s.name << " at " << x << ", " << y;
            EXPECT_EQ(px[3], 255) << s.name << " at " << x << ", " << y;
        }
    }
}

const std::string sans_bold = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";

// A red square and a bilingual word: three pictures.
SpriteLibrary square_and_word() {
    SpriteLibrary lib;
    lib.fonts = {{"sans", sans_bold, "fonts-noto-core", ""}};
    TextOp t;
    t.english = "HI";
    t.arabic = "مرحبا";
    t.font = t.font_arabic = "sans";
    t.size = 20;
    t.size_box = {60, 30};
    lib.sprites.push_back({"red", "t", 30, 20, {filled(RectOp{{0, 0}, {30, 20}, 0}, Color::red())}});
    lib.sprites.push_back({"word", "t", 60, 30, {filled(t, Color::white())}});
    return lib;
}

TEST(SpriteAtlas, PicturesLandWhereTheirEntriesSay) {
    if (!std::filesystem::exists(sans_bold)) GTEST_SKIP() << "fonts-noto-core is not installed";
    const SpriteLibrary lib = square_and_word();
    std::string error;
    const auto atlas = build_atlas(lib, error, 128);
    ASSERT_TRUE(atlas) << error;
    // Two sprites make three entries: a bilingual one has its Arabic picture under its name with
    // .ar added.
    EXPECT_EQ(atlas->entries.size(), 3u);
    ASSERT_TRUE(atlas->find("word.ar"));
    const AtlasEntry& red = *atlas->find("red");
    const Bitmap& page = atlas->pages[std::size_t(red.rect.page)];
    const std::uint8_t* mid = page.at(red.rect.x + 15, red.rect.y + 10);
    EXPECT_EQ(mid[0], 255);
    EXPECT_EQ(mid[3], 255);
    EXPECT_EQ(page.at(red.rect.x - 1, red.rect.y)[3], 0) << "padding stays clear";
    EXPECT_FLOAT_EQ(red.u0, float(red.rect.x) / 128);
    // The one page is only as tall as its rows, to a power of two, with its mip levels.
    EXPECT_EQ(page.width, 128);
    EXPECT_LT(page.height, 128);
    EXPECT_EQ(page.height & (page.height - 1), 0);
    EXPECT_GE(page.height, red.rect.y + red.rect.height);
    // Heights are divided by the page's own height, not by the page size, because a page is cut
    // down to its rows. On a page 64 tall, a square at y 2 ends at 22 / 64; dividing by 128 would
    // sample the wrong rows.
    EXPECT_FLOAT_EQ(red.v1, float(red.rect.y + 20) / float(page.height));
    ASSERT_EQ(atlas->mips.size(), atlas->pages.size());
    const auto& mips = atlas->mips[std::size_t(red.rect.page)];
    ASSERT_FALSE(mips.empty());
    EXPECT_EQ(mips.front().width, 64);
    EXPECT_EQ(mips.front().height, page.height / 2);
    EXPECT_EQ(mips.back().width, 1);
    EXPECT_EQ(mips.back().height, 1);
    // Dividing by 2 finds the texel of the half-size level that covers this spot. With the square
    // at x 2 it is texel 8, the mean of columns 16 and 17, both well inside columns 2 to 31, so no
    // padding is mixed in.
    EXPECT_EQ(mips.front().at((red.rect.x + 14) / 2, (red.rect.y + 10) / 2)[0], 255) << "red inside the red square";
    EXPECT_GE(atlas->build_seconds, 0);
}

// The Arabic pictures and each named set sit on pages of their own, which are not needed at
// the start: handed on without their pixels, which are let go on arrival; the main pages keep
// them.
TEST(SpriteAtlas, ArabicPicturesAndNamedSetsHavePagesOfTheirOwnLetGoOnArrival) {
    if (!std::filesystem::exists(sans_bold)) GTEST_SKIP() << "fonts-noto-core is not installed";
    SpriteLibrary lib = square_and_word();
    for (const char* name : {"car", "rival"}) {
        lib.sprites.push_back({name, "t", 20, 20, {filled(RectOp{{0, 0}, {20, 20}, 0}, Color::blue())}});
        lib.sprites.back().pages = "menu";
    }
    lib.sprites.push_back({"bg", "t", 20, 20, {filled(RectOp{{0, 0}, {20, 20}, 0}, Color::green())}});
    lib.sprites.back().pages = "garage";
    // The vector is given a reference to one of its own elements, which push_back handles even
    // when it has to grow. The copy keeps both languages, so the garage set gets an Arabic picture
    // too.
    lib.sprites.push_back(lib.sprites[1]);  // "word", bilingual
    lib.sprites.back().name = "sign";
    lib.sprites.back().pages = "garage";
    std::string error;
    const auto atlas = build_atlas(lib, error, 128);
    ASSERT_TRUE(atlas) << error;
    ASSERT_EQ(atlas->kinds.size(), atlas->pages.size());
    // The entry is used without a check, so the name has to be in the atlas.
    const auto page_of = [&](const char* name) { return std::size_t(atlas->find(name)->rect.page); };
    const auto kind_of = [&](const char* name) { return atlas->kinds[page_of(name)]; };
    EXPECT_EQ(kind_of("word"), PageKind::main);
    EXPECT_EQ(kind_of("red"), PageKind::main);
    EXPECT_EQ(kind_of("word.ar"), PageKind::arabic);
    EXPECT_EQ(kind_of("car"), PageKind::named_set);
    EXPECT_EQ(kind_of("bg"), PageKind::named_set);
    EXPECT_EQ(page_of("word"), page_of("red")) << "English and neutral share pages";
    EXPECT_EQ(page_of("car"), page_of("rival")) << "a set shares its pages";
    EXPECT_EQ(kind_of("sign.ar"), PageKind::arabic);
    EXPECT_EQ(page_of("sign"), page_of("bg"));
    // Five distinct numbers mean that no two of these groups share a page: main, menu, garage, and
    // the Arabic pictures of main and of garage.
    EXPECT_EQ(std::set<std::size_t>({page_of("red"), page_of("car"), page_of("bg"), page_of("word.ar"),
                                     page_of("sign.ar")})
                  .size(),
              5u)
        << "each set on pages of its own, and the Arabic pictures of each";

    const std::vector<bool> needed = pages_needed_at_start(*atlas);
    AtlasPages pages(needed);
    // The pages are put in as copies, so the atlas keeps its pixels for the comparison below even
    // where the queue lets them go. All are put before the first take on this same thread, so
    // put() must not wait for a taker.
    for (std::size_t p = 0; p < atlas->pages.size(); ++p) pages.put({p, atlas->pages[p], atlas->mips[p]});
    // Must come before the loop, which ends only when take() has nothing more to give.
    pages.finish();
    std::size_t taken = 0;
    while (auto page = pages.take()) {
        ++taken;
        const Bitmap& built = atlas->pages[page->index];
        EXPECT_EQ(page->pixels.width, built.width);
        EXPECT_EQ(page->pixels.height, built.height);
        EXPECT_EQ(page->let_go, !needed[page->index]);
        EXPECT_EQ(page->pixels.rgba.empty(), page->let_go) << "page " << page->index;
        EXPECT_EQ(page->mips.empty(), page->let_go) << "page " << page->index;
        // Only main pages are needed at the start; the Arabic pages and those of named sets keep
        // their width and height but arrive without pixels or mip levels.
        EXPECT_EQ(needed[page->index], atlas->kinds[page->index] == PageKind::main);
    }
    EXPECT_EQ(taken, atlas->pages.size());
}

// A mip level's texel is the rounded mean of the 2 x 2 texels above it; a side of 1 stays 1.
TEST(SpriteAtlas, MipLevelsAverageTwoByTwo) {
    struct Case {
        int width, height;
        std::vector<std::uint8_t> above;
        int out_width, out_height;
        std::vector<std::uint8_t> below;
    };
    // In the first case red adds up to 0 + 255 + 0 + 1 = 256, a mean of 64, while blue gives 258 /
    // 4 = 64.5 and goes up to 65. In the second the height is 1, so only pairs are averaged: 100
    // and 101 give 101, and alpha 0 and 255 give 128. The third does the same with a width of 1.
    const Case cases[] = {
        {2, 2, {0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 1, 2, 3, 4}, 1, 1, {64, 64, 65, 65}},
        {4, 1, {10, 0, 0, 0, 20, 0, 0, 0, 100, 0, 0, 0, 101, 0, 0, 255}, 2, 1, {15, 0, 0, 0, 101, 0, 0, 128}},
        {1, 2, {8, 8, 8, 8, 9, 9, 9, 9}, 1, 1, {9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        const Bitmap out = half_level({c.width, c.height, c.above});
        EXPECT_EQ(out.width, c.out_width);
        EXPECT_EQ(out.height, c.out_height);
        EXPECT_EQ(out.rgba, c.below) << c.width << " x " << c.height;
    }
}

}  // namespace
}  // namespace engine
