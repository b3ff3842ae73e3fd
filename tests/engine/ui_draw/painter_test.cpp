// The UI painter on a real GLES 3.0 context: what lands where on screen.

#include "engine/ui_draw/ui_painter.h"

#include "engine/math/quat.h"
#include "engine/sprites/atlas_cache.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_world.h"
#include "tests/support/error_log.h"
#include "tests/support/gl_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <thread>

namespace engine {
namespace {

using test::at;

const std::string sans = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";

DrawOp solid_rect(Vec2 size, Color c) {
    DrawOp op;
    op.shape = RectOp{{0, 0}, size, 0};
    op.paint.color = c;
    return op;
}

// Screen 512 x 288: half a pixel per canvas unit.
class Painter : public testing::Test {
protected:
    // Skips the test where the font or a GLES 3.0 window can't be had, and fails it where the
    // painter can't be made. The window comes first because the painter's textures need its
    // context.
    void SetUp() override {
        if (!std::filesystem::exists(sans)) GTEST_SKIP() << "fonts-noto-core is not installed";
        std::string why_not;
        window = test_support::open_gl_window(ui.world.screen(), why_not);
        if (!window) GTEST_SKIP() << "no GLES 3.0 window: " << why_not;
        library.fonts = {{"sans", sans, "fonts-noto-core", ""}};
        library.label_font = "sans";
        library.sprites.push_back({"blue", "test", 16, 16, {solid_rect({16, 16}, Color::blue())}});
        std::string error;
        painter = UiPainter::create(library, error);
        ASSERT_TRUE(painter) << error;
    }
    // Clears first, so a pixel nothing draws on reads black and no earlier frame shows through.
    Pixels draw() {
        window->clear(Color::black());
        painter->draw(ui.world, 512, 288);
        return window->read_pixels(512, 288);
    }
    // The pixel at canvas units (x, y from the bottom left), as 0..255 channels.
    static std::array<int, 4> at_units(const Pixels& p, Vec2 units) {
        // Two units to a pixel, and rows are stored from the top: units (200, 150) are pixel x
        // 100, y 75 from the bottom, which is row 288 - 1 - 75 = 212.
        const int x = int(units.x / 2), y = int(units.y / 2);
        const std::uint8_t* px = p.at(x, p.height - 1 - y);
        return {px[0], px[1], px[2], px[3]};
    }

    test::UiWorld ui{512, 288};
    SpriteLibrary library;
    // Declared before the painter so that it is destroyed after it: the painter's GL objects go
    // while their context still exists.
    std::unique_ptr<Window> window;
    std::unique_ptr<UiPainter> painter;
};

TEST_F(Painter, AnImageDrawsItsColourAtItsPlace) {
    ui.image("Plain", at({100, 100}, {200, 100})).color = Color::red();
    ui.image("Sprite", at({500, 300}, {100, 100})).sprite = "blue";
    const Pixels p = draw();
    EXPECT_EQ(at_units(p, {200, 150}), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at_units(p, {550, 350}), (std::array<int, 4>{0, 0, 255, 255}));
    for (Vec2 outside : {Vec2{90, 150}, {310, 150}, {200, 90}, {200, 210}, {490, 350}, {550, 410}})
        EXPECT_EQ(at_units(p, outside)[0] + at_units(p, outside)[2], 0) << outside.x << ", " << outside.y;
    EXPECT_EQ(painter->draw_calls(), 1) << "plain rectangles and sprites share a batch";
}

// The Arabic pictures' page stays off the GPU until one of them is drawn (the player switched
// language): then it is painted and draws as any other.
TEST_F(Painter, AnArabicPictureIsPaintedWhenFirstDrawnAndDrawsItsColour) {
    SpriteLibrary lib;
    lib.fonts = {{"sans", sans, "fonts-noto-core", ""}};
    lib.label_font = "sans";
    TextOp word;
    word.english = "HI";
    word.arabic = "مرحبا";
    word.font = word.font_arabic = "sans";
    word.size = 8;
    word.min = {0, 0};
    // The word gets a 16 by 8 box in a corner of the 64 by 64 picture, so the sample at (200,
    // 250), half way across the image, meets only the green behind it.
    word.size_box = {16, 8};
    DrawOp text;
    text.shape = word;
    lib.sprites.push_back({"sign", "test", 64, 64, {solid_rect({64, 64}, Color::green()), text}});
    std::string error;
    painter = UiPainter::create(lib, error);
    ASSERT_TRUE(painter) << error;
    EXPECT_EQ(painter->resident_pages(), 1u) << "the English and neutral page only";

    auto& english = ui.image("English", at({100, 100}, {200, 200}));
    english.sprite = "sign";
    Pixels p = draw();
    EXPECT_EQ(at_units(p, {200, 250}), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(painter->resident_pages(), 1u);

    english.sprite = "sign.ar";
    // The page must arrive within this same draw, since the pixels checked below come from it.
    p = draw();
    EXPECT_EQ(painter->resident_pages(), 2u) << "the Arabic page, once drawn from";
    EXPECT_EQ(at_units(p, {200, 250}), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(at_units(p, {90, 250})[1], 0) << "nothing outside the image";
}

TEST_F(Painter, LaterSiblingsAndChildrenCoverEarlierOnes) {
    auto& first = ui.image("First", at({100, 100}, {300, 300}));
    first.color = Color::red();
    ui.image("Second", at({200, 200}, {300, 300})).sprite = "blue";
    // Placed from its parent's corner: 100 + 20 gives 120 to 180 both ways, so (150, 150) is on
    // the child and (110, 110) on the parent beside it.
    ui.image("Child", at({20, 20}, {60, 60}), &first.game_object()).color = Color::green();
    const Pixels p = draw();
    EXPECT_EQ(at_units(p, {350, 150}), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at_units(p, {300, 300}), (std::array<int, 4>{0, 0, 255, 255})) << "the later sibling on top";
    EXPECT_EQ(at_units(p, {110, 110}), (std::array<int, 4>{255, 0, 0, 255}));
    EXPECT_EQ(at_units(p, {150, 150}), (std::array<int, 4>{0, 255, 0, 255})) << "the child over its parent";
}

// Draws each fill and compares a grid of pixels with what `filled_at` says for the same points, so
// the picture and the image's own answer can't drift apart.
TEST_F(Painter, FilledImagesShowExactlyWhereFilledAtSays) {
    struct Case {
        FillMethod method;
        FillOrigin origin;
        bool clockwise;
        float amount;
    };
    const Case cases[] = {
        {FillMethod::horizontal, FillOrigin::left, true, 0.5f},
        {FillMethod::horizontal, FillOrigin::right, true, 0.3f},
        {FillMethod::vertical, FillOrigin::top, true, 0.7f},
        {FillMethod::radial360, FillOrigin::bottom, true, 0.3f},
        {FillMethod::radial360, FillOrigin::top, false, 0.6f},
        {FillMethod::radial360, FillOrigin::left, true, 0.85f},
        {FillMethod::radial360, FillOrigin::right, false, 0.15f},
    };
    auto& image = ui.image("Fill", at({200, 40}, {400, 400}));
    image.sprite = "blue";
    image.type = ImageType::filled;
    for (const Case& c : cases) {
        image.fill_method = c.method;
        image.fill_origin = c.origin;
        image.fill_clockwise = c.clockwise;
        image.set_fill_amount(c.amount);
        const Pixels p = draw();
        int checked = 0;
        // 39 by 39 points, five pixels apart and inside the 200-pixel-wide image: 1521 in all, of
        // which more than 1200 must be left after the edge points are skipped.
        for (int i = 1; i < 40; ++i)
            for (int j = 1; j < 40; ++j) {
                // The pixel (x, y) and its centre across the image (400 units from 200, 40).
                const int x = 100 + i * 5, y = 20 + j * 5;
                // For i = 20, x is 200; its centre at 200.5 pixels is 401 units, and (401 - 200) /
                // 400 = 0.5025 of the way across.
                const Vec2 n{((float(x) + 0.5f) * 2 - 200) / 400, ((float(y) + 0.5f) * 2 - 40) / 400};
                // Points within a pixel of the fill's edge may go either way.
                const Vec2 d{0.006f, 0};
                // 0.006 of 400 units is 2.4 units, or 1.2 pixels. A point is skipped when a step
                // that long in any of the four directions changes the answer.
                const Vec2 e{0, 0.006f};
                const bool want = image.filled_at(n);
                if (image.filled_at(n + d) != want || image.filled_at(n - d) != want || image.filled_at(n + e) != want ||
                    image.filled_at(n - e) != want)
                    continue;
                const bool drawn = p.at(x, p.height - 1 - y)[2] > 128;
                EXPECT_EQ(drawn, want) << "method " << int(c.method) << " origin " << int(c.origin) << " amount "
                                       << c.amount << " at " << n.x << ", " << n.y;
                ++checked;
            }
        EXPECT_GT(checked, 1200);
    }
    // Half a horizontal fill: the left half only.
    image.fill_method = FillMethod::horizontal;
    image.fill_origin = FillOrigin::left;
    image.set_fill_amount(0.5f);
    const Pixels p = draw();
    // These two points, at a quarter and three quarters across, have fixed answers, so an error
    // shared by the drawing and `filled_at` would show here.
    EXPECT_EQ(at_units(p, {300, 240})[2], 255);
    EXPECT_EQ(at_units(p, {500, 240})[2], 0);
}

TEST_F(Painter, ACanvasGroupAtHalfAlphaBlendsHalf) {
    auto& image = ui.image("Half", at({100, 100}, {200, 200}));
    image.game_object().add_component<CanvasGroup>().alpha = 0.5f;
    const Pixels p = draw();
    // White at half alpha over black is 127.5 in each colour channel; the margin of 2 takes in
    // rounding.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(at_units(p, {200, 200})[std::size_t(k)], 128, 2);
}

TEST_F(Painter, ARotatedNeedleCoversTheTurnedSpot) {
    // A needle pointing right from its pivot, turned a quarter counter-clockwise: it points up.
    auto& needle = ui.rect("Needle", {{0, 0}, {0, 0}, {0, 0.5f}, {500, 300}, {200, 20}});
    needle.game_object().add_component<Image>().color = Color::yellow();
    needle.transform().set_local_euler_angles({0, 0, 90});
    const Pixels p = draw();
    EXPECT_EQ(at_units(p, {500, 450})[1], 255) << "along the turned needle";
    EXPECT_EQ(at_units(p, {650, 300})[1], 0) << "where it pointed before";
}

TEST_F(Painter, ATextLabelDrawsInsideItsRectangle) {
    auto& label = ui.rect("Label", at({300, 200}, {300, 100}));
    Text& text = label.game_object().add_component<Text>();
    text.text = "05 : 25";
    text.font_size = 60;
    text.alignment = TextAlignment::middle_center;
    text.color = Color::white();
    Pixels p = draw();
    int inside = 0, outside = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (p.at(x, p.height - 1 - y)[0] < 64) continue;
            // The label's 300 by 100 units from (300, 200), halved to pixels.
            const bool in = x >= 150 && x < 300 && y >= 100 && y < 150;
            (in ? inside : outside)++;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    // Arabic shapes too.
    text.text = "المركز الأول";
    p = draw();
    inside = 0;
    for (int y = 100; y < 150; ++y)
        for (int x = 150; x < 300; ++x) inside += p.at(x, p.height - 1 - y)[0] > 64;
    EXPECT_GT(inside, 200);
}

TEST_F(Painter, AnUnknownSpriteDrawsNothingAndIsReportedOnce) {
    test::ErrorLog log;
    ui.image("Missing", at({100, 100}, {200, 200})).sprite = "no_such_sprite";
    Pixels p = draw();
    // A second draw, because a report made on every frame would then be counted twice.
    p = draw();
    // Black with full alpha gives 255 + 0; any red would push the sum higher.
    EXPECT_EQ(at_units(p, {200, 200})[3] + at_units(p, {200, 200})[0], 255) << "black background only";
    int reports = 0;
    for (const auto& line : log.lines) reports += line.find("no_such_sprite") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

// A named set's page goes to the GPU when first drawn from, read back from the page source
// (the atlas cache); once none of its pictures has been drawn for 300 frames it leaves the GPU,
// but not while a frame gathered before is kept (a screenshot still drawing it), and it comes
// back, read again, when drawn from again.
TEST_F(Painter, ANamedSetsPageComesWhenDrawnAndLeavesWhenNotDrawnForAWhile) {
    library.sprites.push_back({"car", "test", 16, 16, {solid_rect({16, 16}, Color::green())}});
    library.sprites.back().pages = "menu";
    const auto folder = std::filesystem::path(testing::TempDir()) / "painter-page-sets";
    std::filesystem::remove_all(folder);
    std::string error;
    auto atlas = cached_atlas(library, folder, error);  // painted, and written to the cache
    ASSERT_TRUE(atlas) << error;
    painter = UiPainter::create(library, std::move(*atlas), error);
    ASSERT_TRUE(painter) << error;
    // Taken after the car was added, since the key must be that of the library the cache was
    // written for.
    const std::uint64_t key = atlas_key(library);
    int reads = 0;
    // Counting the calls tells a page read from the cache from one painted again: the pixels alone
    // would be the same.
    painter->set_page_source([&](const SpriteAtlas& a, std::size_t page, const PageRows& rows) {
        ++reads;
        std::string why;
        return stream_atlas_cache_page(atlas_cache_path(folder, key), key, a, page, rows, why);
    });
    EXPECT_EQ(painter->resident_pages(), 1u) << "the main page only";

    auto& image = ui.image("Sprite", at({500, 300}, {100, 100}));
    image.sprite = "car";
    EXPECT_EQ(at_units(draw(), {550, 350}), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(painter->resident_pages(), 2u);
    EXPECT_EQ(reads, 1);

    // The kept frame was gathered with the car, and its hold on the page must outlast the switch
    // to blue and the 300-frame limit.
    std::optional<UiFrame> kept = painter->gather(ui.world, 512, 288);
    image.sprite = "blue";
    // Gathering alone lets the frames pass; nothing is submitted. These frames draw blue, from the
    // main page, so only the kept one still needs the car's.
    for (int i = 0; i < 400; ++i) painter->gather(ui.world, 512, 288);
    EXPECT_EQ(painter->resident_pages(), 2u) << "a kept frame still draws from it";
    window->clear(Color::black());
    painter->submit(*kept, 512, 288);
    EXPECT_EQ(at_units(window->read_pixels(512, 288), {550, 350}), (std::array<int, 4>{0, 255, 0, 255}));
    // With the kept frame gone, the next gather is free to drop the page.
    kept.reset();
    painter->gather(ui.world, 512, 288);
    EXPECT_EQ(painter->resident_pages(), 1u) << "not drawn from for 400 frames";

    image.sprite = "car";
    EXPECT_EQ(at_units(draw(), {550, 350}), (std::array<int, 4>{0, 255, 0, 255}));
    EXPECT_EQ(painter->resident_pages(), 2u);
    EXPECT_EQ(reads, 2) << "read back, not painted";
}

// The pages uploaded on another thread whose context shares the window's objects (as the window
// has them uploaded while its first frame draws the scene) draw as those uploaded here; the
// painter is made here, where it draws.
TEST_F(Painter, PagesUploadedOnAnotherThreadDrawAsThoseUploadedHere) {
    ui.image("Plain", at({100, 100}, {200, 100})).color = Color::red();
    ui.image("Sprite", at({500, 300}, {100, 100})).sprite = "blue";
    const Pixels here = draw();

    std::string error, upload_error;
    auto planned = plan_atlas(library, error);
    ASSERT_TRUE(planned) << error;
    auto shared = window->share_context(error);
    ASSERT_TRUE(shared) << error;
    // Worked out before the thread starts, because the thread moves the plan away.
    AtlasPages pages(pages_needed_at_start(*planned));
    std::optional<UiAtlasTextures> textures;
    std::thread uploader([&] {
        if (shared->make_current(upload_error)) {
            textures = UiAtlasTextures::upload(std::move(*planned), pages, upload_error);
            shared->release();
        }
        // Empties the queue also when the context couldn't be made current or the upload stopped
        // early, so the thread ends only when no more pages come.
        while (pages.take()) {
        }
    });
    // Paints the pages on this thread and hands them over through `pages`, which is why the
    // uploader is already running.
    const bool painted = cached_atlas(library, {}, pages);  // painted, no cache
    // Joined before any ASSERT: returning early with the thread still joinable would end the
    // program. After the join `textures` and `upload_error` can be read here.
    uploader.join();
    ASSERT_TRUE(painted);
    ASSERT_TRUE(textures) << upload_error;
    // Textures belong to the whole share group, so they outlive the context that uploaded them as
    // long as the window's exists.
    shared.reset();
    painter = UiPainter::create(library, std::move(*textures), error);
    ASSERT_TRUE(painter) << error;
    const Pixels there = draw();
    // Two blank frames would be equal too, so one known colour is checked first.
    EXPECT_EQ(at_units(there, {550, 350}), (std::array<int, 4>{0, 0, 255, 255}));
    EXPECT_EQ(here.rgba, there.rgba);
}

}  // namespace
}  // namespace engine
