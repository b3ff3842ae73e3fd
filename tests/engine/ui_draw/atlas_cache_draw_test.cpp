// The UI drawn from an atlas read back from its cache file is the UI drawn from the atlas
// painted: the same pixels on screen, at full size and minified (mip levels).

#include "engine/sprites/atlas_cache.h"
#include "engine/ui_draw/ui_painter.h"

#include "tests/engine/ui/ui_world.h"
#include "tests/support/gl_window.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace engine {
namespace {

using test::at;

// Both the English and the Arabic word are drawn from this one font file.
const std::string sans = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";

TEST(AtlasCacheDrawing, TheCachedAtlasDrawsThePaintedOnesPixels) {
    if (!std::filesystem::exists(sans)) GTEST_SKIP() << "fonts-noto-core is not installed";
    test::UiWorld ui{512, 288};
    std::string error;
    auto window = test_support::open_gl_window(ui.world.screen(), error);
    if (!window) GTEST_SKIP() << "no GLES 3.0 window: " << error;

    SpriteLibrary lib;
    lib.fonts = {{"sans", sans, "fonts-noto-core", ""}};
    lib.label_font = "sans";
    DrawOp ring;
    ring.shape = CircleOp{{64, 64}, 50};
    ring.paint.kind = Paint::Kind::radial;
    ring.paint.from = {64, 64};
    ring.paint.radius = 60;
    // The outer stop is half transparent, so blended edges are compared as well as solid colour.
    ring.paint.stops = {{0, Color::red()}, {1, Color{0, 0, 1, 0.5f}}};
    ring.stroke = 12;
    TextOp word;
    word.english = "GO";
    word.arabic = "انطلق";
    word.font = word.font_arabic = "sans";
    word.size = 48;
    word.size_box = {128, 64};
    DrawOp text;
    text.shape = word;
    lib.sprites.push_back({"ring", "test", 128, 128, {ring}});
    lib.sprites.push_back({"word", "test", 128, 64, {text}});

    const auto folder = std::filesystem::path(testing::TempDir()) / "atlas-cache-drawing";
    // A cache left by an earlier run would make the first draw read instead of paint, and its
    // check that `read_from_cache` is false would fail.
    std::filesystem::remove_all(folder);
    // 256 canvas units are 128 pixels on this 512-pixel-wide screen, the picture's own size, so
    // this one is drawn unscaled.
    ui.image("Big", at({40, 40}, {256, 256})).sprite = "ring";
    ui.image("Small", at({400, 40}, {24, 24})).sprite = "ring";  // a fifth: from the mip levels
    ui.image("Word", at({500, 300}, {256, 128})).sprite = "word";
    ui.image("Arabic", at({500, 100}, {64, 32})).sprite = "word.ar";

    // Failures return empty pixels instead of using ASSERT, which needs a function returning void.
    const auto draw = [&](bool expect_cached) {
        auto atlas = cached_atlas(lib, folder, error);
        EXPECT_TRUE(atlas) << error;
        if (!atlas) return Pixels{};
        // Checked before the atlas is moved into the painter below.
        EXPECT_EQ(atlas->read_from_cache, expect_cached);
        auto painter = UiPainter::create(lib, std::move(*atlas), error);
        EXPECT_TRUE(painter) << error;
        if (!painter) return Pixels{};
        window->clear(Color::black());
        painter->draw(ui.world, 512, 288);
        return window->read_pixels(512, 288);
    };
    // The order matters: the first call paints and leaves the cache file that the second reads.
    const Pixels painted = draw(false);
    const Pixels cached = draw(true);
    // Two failed draws would both be empty and so compare equal.
    ASSERT_FALSE(painted.rgba.empty());
    EXPECT_EQ(painted.rgba, cached.rgba);
    // Something was drawn: the ring's red edge is not black.
    int lit = 0;
    // Four bytes to a pixel, red first: this counts the pixels with any red in them, since two
    // blank screens would match too.
    for (std::size_t i = 0; i < painted.rgba.size(); i += 4) lit += painted.rgba[i] > 0;
    EXPECT_GT(lit, 1000);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace engine
