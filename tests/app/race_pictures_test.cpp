// Level 1 raced by the perfect bot on a fixed frame step (the same frames every run), drawn
// at 1024 x 576 as the window draws it (3D, post effects, then the UI) at four moments, and
// compared with reference pictures kept in tests/app/race_pictures/ (half size, see
// tests/support/picture_compare.h): a change to how things are drawn must not change what a
// player sees. The motion blur's history needs the frames before a picture, so the frames
// leading up to each one are drawn too.
//
// DRAGRACE_WRITE_RACE_PICTURES=DIR writes the pictures of this run to DIR, full size and
// half size (the half-size ones are what a new reference would be).

#include "app/automation/bot.h"
#include "app/runtime.h"
#include "app/window_loop.h"
#include "engine/platform/png.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/ui_draw/ui_painter.h"
#include "game/race/game_manager.h"
#include "sdk/tween/panel_tween.h"

#include "tests/support/gl_window.h"
#include "tests/support/picture_compare.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace {

using test_support::compare_pictures;
using test_support::half_size;
using test_support::PictureDifference;

constexpr int width = 1024, height = 576;
constexpr int lead_in = 40;  // frames drawn before a picture: the motion blur's past

struct Moment {
    const char* name;
    int frame;  // of the fixed 60 Hz step
};
// The countdown (no post effects), just after the perfect launch's boost (radial blur at its
// strongest, motion blur starting), racing at speed and near the finish (both blurs).
constexpr Moment moments[] = {{"countdown", 150}, {"launch", 300}, {"racing", 520}, {"finish", 760}};

class RacePictures : public testing::Test {
protected:
    void SetUp() override {
        engine::ScreenSettings screen;
        screen.width = 64;
        screen.height = 64;
        std::string error;
        window = test_support::open_gl_window(screen, error);
        if (!window) GTEST_SKIP() << "no GLES 3.0 context: " << error;
        data_dir = std::filesystem::path(RACE_PICTURES_DATA_DIR);
        std::filesystem::remove_all(data_dir);
        app::RuntimeOptions options;
        options.content_dir = DRAGRACE_CONTENT_DIR;
        options.bundle = DRAGRACE_GAMEPLAY_BUNDLE;
        options.shell = &app::linked_window_shell();
        options.data_dir = data_dir;
        options.seed = 1;
        options.headless = false;
        rt = app::Runtime::start(options, error);
        ASSERT_TRUE(rt) << error;
        rt->world.screen().width = width;
        rt->world.screen().height = height;
        renderer = engine::Renderer::create(error);
        ASSERT_TRUE(renderer) << error;
        const engine::SpriteLibrary* sprites = rt->sprite_library(error);
        ASSERT_TRUE(sprites) << error;
        painter = engine::UiPainter::create(*sprites, error);
        ASSERT_TRUE(painter) << error;
        painter->set_object_alpha([](const engine::GameObject& o) {
            const auto* tween = o.get_component<sdk::PanelTween>();
            return tween ? tween->openness : 1.0f;
        });
        target = engine::RenderTarget::create(width, height, error);
        ASSERT_TRUE(target) << error;
        rt->world.set_drawn(true);
        game::GameManager::Car_Index = 0;
        game::GameManager::Enemy_Index = 1;
        ASSERT_TRUE(rt->load_first_scene("1", error)) << error;
        bot.set_policy(*rt, app::Bot::Policy::Perfect);
    }
    void TearDown() override {
        if (rt) rt->world.set_drawn(false);
        painter.reset();
        renderer.reset();
        rt.reset();
        std::filesystem::remove_all(data_dir);
    }

    engine::Pixels draw() {
        target->clear({0, 0, 0, 1});
        renderer->draw(rt->world, width, height);
        painter->draw(rt->world, width, height);
        engine::Pixels p = target->read_pixels();
        engine::RenderTarget::unbind();
        return p;
    }

    std::unique_ptr<engine::Window> window;
    std::filesystem::path data_dir;
    std::unique_ptr<app::Runtime> rt;
    std::unique_ptr<engine::Renderer> renderer;
    std::unique_ptr<engine::UiPainter> painter;
    std::unique_ptr<engine::RenderTarget> target;
    app::Bot bot;
};

TEST_F(RacePictures, LevelOneLooksAsItsReferencePictures) {
    const char* write_dir = std::getenv("DRAGRACE_WRITE_RACE_PICTURES");
    if (write_dir) std::filesystem::create_directories(write_dir);
    int frame = 0;
    for (const Moment& m : moments) {
        engine::Pixels picture;
        for (; frame <= m.frame; ++frame) {
            bot.before_frame(*rt);
            rt->world.step(1.0f / 60);
            if (frame >= m.frame - lead_in) picture = draw();
        }
        const engine::Pixels half = half_size(picture);
        std::string error;
        if (write_dir) {
            EXPECT_TRUE(engine::write_png(std::filesystem::path(write_dir) / (std::string(m.name) + "_full.png"), picture, error))
                << error;
            EXPECT_TRUE(engine::write_png(std::filesystem::path(write_dir) / (std::string(m.name) + ".png"), half, error))
                << error;
        }
        const auto reference = engine::read_png(std::filesystem::path(RACE_PICTURES_DIR) / (std::string(m.name) + ".png"), error);
        if (!reference) {
            ADD_FAILURE() << error;
            continue;
        }
        const PictureDifference d = compare_pictures(half, *reference);
        std::printf("%s against its reference: %s\n", m.name, d.describe().c_str());
        EXPECT_TRUE(d.looks_alike()) << m.name << " (frame " << m.frame << "): " << d.describe();
    }
}

}  // namespace

namespace {

// The comparison itself, on a reference picture changed as a drawing fault would change it,
// and as grain from another blur would.
struct Change {
    const char* what;
    bool alike;
    void (*apply)(engine::Pixels&);
};

void paint_block(engine::Pixels& p, int x0, int y0, int size, int delta) {
    for (int y = y0; y < y0 + size; ++y)
        for (int x = x0; x < x0 + size; ++x)
            for (int c = 0; c < 3; ++c) {
                std::uint8_t& v = p.rgba[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4 + std::size_t(c)];
                v = std::uint8_t(std::clamp(int(v) + delta, 0, 255));
            }
}

const Change changes[] = {
    {"unchanged", true, [](engine::Pixels&) {}},
    // Grain of +-16 on every pixel of a full-size picture averages to about this at half size.
    {"grain of +-4 on every fourth pixel", true,
     [](engine::Pixels& p) {
         for (std::size_t i = 0; i < p.rgba.size(); i += 16)
             for (std::size_t c = 0; c < 3; ++c)
                 p.rgba[i + c] = std::uint8_t(std::clamp(int(p.rgba[i + c]) + ((i / 16) % 2 ? 4 : -4), 0, 255));
     }},
    {"a 12 x 12 patch a tenth brighter", false, [](engine::Pixels& p) { paint_block(p, 200, 100, 12, 26); }},
    {"the whole picture 3 % darker", false, [](engine::Pixels& p) { paint_block(p, 0, 0, std::min(p.width, p.height), -8); }},
    {"a picture moved by two pixels", false,
     [](engine::Pixels& p) {
         const engine::Pixels kept = p;
         for (int y = 0; y < p.height; ++y)
             for (int x = 2; x < p.width; ++x)
                 for (int c = 0; c < 4; ++c)
                     p.rgba[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4 + std::size_t(c)] = kept.at(x - 2, y)[c];
     }},
};

TEST(PictureComparison, TellsAVisibleChangeFromGrain) {
    std::string error;
    const auto reference = engine::read_png(std::filesystem::path(RACE_PICTURES_DIR) / "finish.png", error);
    ASSERT_TRUE(reference) << error;
    for (const Change& change : changes) {
        engine::Pixels changed = *reference;
        change.apply(changed);
        const PictureDifference d = compare_pictures(changed, *reference);
        EXPECT_EQ(d.looks_alike(), change.alike) << change.what << ": " << d.describe();
    }
}

}  // namespace
