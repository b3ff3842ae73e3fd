// The UI's pictures painted while the window does other things: uploaded on a thread with a
// context sharing the window's, or here; a sprite that cannot be painted fails the painter
// with its reason either way, and nothing waits forever.

#include "app/painting.h"

#include "tests/support/gl_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace app {
namespace {

// Paints a small sprite library through the steps of Painting, with the upload on this thread or
// on another one. Painting::start takes a reader that returns the library, laid_out reports
// whether reading and layout worked, upload_with hands over a shared context, and finish returns
// the painter, or null with a reason. The fixture owns the window and the library, and the reader
// passes out a plain pointer, so both must outlive the painting.
const std::string sans = "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf";

engine::DrawOp rect(engine::Color c) {
    engine::DrawOp op;
    op.shape = engine::RectOp{{0, 0}, {16, 16}, 0};
    op.paint.color = c;
    return op;
}

class WindowPainting : public testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(sans)) GTEST_SKIP() << "fonts-noto-core is not installed";
        engine::ScreenSettings screen;
        screen.width = 64;
        screen.height = 64;
        std::string why_not;
        window = test_support::open_gl_window(screen, why_not);
        if (!window) GTEST_SKIP() << "no GLES 3.0 window: " << why_not;
        // "gone" names a file that does not exist. Listing it does no harm until a sprite uses it:
        // the first test still gets its painter.
        sprites.fonts = {{"sans", sans, "fonts-noto-core", ""}, {"gone", "/nonexistent/Gone.ttf", "fonts-gone", ""}};
        sprites.label_font = "sans";
        sprites.sprites.push_back({"blue", "test", 16, 16, {rect(engine::Color::blue())}});
    }
    // A sprite whose words are in a font whose file is missing.
    void add_unpaintable() {
        // Must be added before start(), which lets the painting read this same library. Both fonts
        // of the word are the missing one, so neither can supply the glyphs.
        engine::TextOp word;
        word.english = "HI";
        word.font = word.font_arabic = "gone";
        word.size = 8;
        word.size_box = {16, 8};
        engine::DrawOp op;
        op.shape = word;
        sprites.sprites.push_back({"sign", "test", 16, 16, {op}});
    }

    // A painting of `sprites`, uploaded on another thread when `elsewhere`, running `first` there.
    std::unique_ptr<Painting> start(bool elsewhere, std::function<void(bool)> first = {}) {
        std::string error;
        auto painting = Painting::start([this](std::string&) { return &sprites; }, {});
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this function
        // returns the painting.
        EXPECT_TRUE(painting->laid_out(error)) << error;
        if (elsewhere) {
            auto shared = window->share_context(error);
            EXPECT_TRUE(shared) << error;
            painting->upload_with(std::move(shared), std::move(first));
        }
        return painting;
    }

    std::unique_ptr<engine::Window> window;
    engine::SpriteLibrary sprites;
};

TEST_F(WindowPainting, APainterComesWithOrWithoutAnotherThread) {
    for (bool elsewhere : {false, true}) {
        // Written by the other thread through references, so they are declared before the painting
        // and read only after finish() has returned.
        bool ran = false, current = false;
        auto painting = start(elsewhere, [&](bool is_current) {
            ran = true;
            current = is_current;
        });
        ASSERT_TRUE(painting);
        std::string error;
        auto painter = painting->finish(error);
        ASSERT_TRUE(painter) << error;
        // Without another thread the callback is never handed over, so both flags stay false and
        // match elsewhere == false.
        EXPECT_EQ(ran && current, elsewhere) << "the other thread's first work runs there with the context current";
        ASSERT_NE(painter->atlas().find("blue"), nullptr);
        // Each atlas page must be resident once finish() has handed over the painter.
        EXPECT_EQ(painter->resident_pages(), painter->atlas().pages.size());
    }
}

TEST_F(WindowPainting, ASpriteThatCannotBePaintedFailsThePainterWithItsReason) {
    add_unpaintable();
    for (bool elsewhere : {false, true}) {
        auto painting = start(elsewhere);
        ASSERT_TRUE(painting);
        std::string error;
        // start() has already seen the layout succeed, so the missing font shows up only here,
        // when the sprite is painted.
        EXPECT_EQ(painting->finish(error), nullptr);
        EXPECT_NE(error.find("Gone.ttf"), std::string::npos) << error;
    }
}

TEST_F(WindowPainting, SpritesThatCannotBeReadOrLaidOutFailItWithTheirReason) {
    // A copy, so the fixture's own library stays paintable; its extra sprite is 5000 wide, too
    // large for a page.
    engine::SpriteLibrary huge = sprites;
    huge.sprites.push_back({"wall", "test", 5000, 16, {rect(engine::Color::red())}});
    const struct {
        Painting::ReadSprites read;
        const char* reason;
    } cases[] = {
        {[](std::string& error) {
             error = "sprites/menu.json: not JSON";
             return nullptr;
         },
         "sprites/menu.json: not JSON"},
        {[&](std::string&) { return &huge; }, "does not fit a page"},
    };
    for (const auto& c : cases)
        for (bool elsewhere : {false, true}) {
            auto painting = Painting::start(c.read, {});
            std::string error;
            // Here the context is handed over before laid_out() is asked, so the upload side is
            // already set up when the reading or layout fails.
            if (elsewhere) painting->upload_with(window->share_context(error));
            EXPECT_FALSE(painting->laid_out(error));
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            // Cleared so that finish() has to give the reason itself, not pass on the text
            // laid_out() left.
            error.clear();
            EXPECT_EQ(painting->finish(error), nullptr);
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
}

// Let go before it was finished (the window failed to open meanwhile): its threads end.
TEST_F(WindowPainting, APaintingLetGoUnfinishedEndsItsThreads) {
    for (bool elsewhere : {false, true}) {
        auto painting = start(elsewhere);
        ASSERT_TRUE(painting);
        // Returning from reset() is the whole check: a thread still waiting for finish() would
        // hang the test here.
        painting.reset();
    }
}

}  // namespace
}  // namespace app
