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
#include "app/large_screenshot.h"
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
#include <limits>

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

    // The scene of frame `frame` of the race and its UI gathered for a picture of big_w x big_h.
    struct Shown {
        engine::SceneFrame scene;
        engine::UiFrame ui;
    };
    Shown raced_to(int frame, int big_w, int big_h) {
        for (int f = 0; f <= frame; ++f) {
            bot.before_frame(*rt);
            rt->world.step(1.0f / 60);
        }
        Shown s{renderer->gather(rt->world, width, height), {}};
        engine::ScreenSettings& screen = rt->world.screen();
        screen.width = big_w;
        screen.height = big_h;
        s.ui = painter->gather(rt->world, big_w, big_h);
        screen.width = width;
        screen.height = height;
        return s;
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

// A large screenshot is drawn a band of rows each frame over the frames after the one it
// shows, while the world moves on and those frames are drawn too; the picture must be the
// frame drawn at 4 times the screen in one go (as screenshots were drawn before), UI and post
// effects included. At the launch the radial blur is at its strongest and the motion blur on.
TEST_F(RacePictures, AScreenshotDrawnABandAFrameIsTheFrameDrawnLargeInOneGo) {
    constexpr int shown = 300, multiplier = 4, big_w = width * multiplier, big_h = height * multiplier;
    std::string error;
    auto big = engine::RenderTarget::create(big_w, big_h, error);
    ASSERT_TRUE(big) << error;
    std::unique_ptr<app::LargeScreenshot> shot;
    engine::Pixels in_one_go;
    int frame = 0, frames_drawing = 0;
    for (; !shot || !shot->complete(); ++frame) {
        ASSERT_LT(frame, shown + 600) << "the screenshot took more than 10 s of frames";
        bot.before_frame(*rt);
        rt->world.step(1.0f / 60);
        if (frame < shown - lead_in) continue;
        // The frame as the window draws it.
        target->clear({0, 0, 0, 1});
        const engine::SceneFrame scene = renderer->gather(rt->world, width, height);
        renderer->submit(scene, width, height);
        painter->draw(rt->world, width, height);
        engine::RenderTarget::unbind();
        if (shot) {
            ++frames_drawing;
            ASSERT_FALSE(shot->advance(*renderer, *painter, error) && !error.empty()) << error;
        }
        if (frame != shown) continue;
        // The same frame at 4x in one go, and the screenshot of it started.
        engine::ScreenSettings& screen = rt->world.screen();
        screen.width = big_w;
        screen.height = big_h;
        big->clear({0, 0, 0, 1});
        renderer->draw(rt->world, big_w, big_h);
        painter->draw(rt->world, big_w, big_h);
        in_one_go = big->read_pixels();
        engine::RenderTarget::unbind();
        engine::UiFrame ui = painter->gather(rt->world, big_w, big_h);
        screen.width = width;
        screen.height = height;
        ASSERT_TRUE(scene.drawn && scene.amounts.radial_blur > 0 && !scene.particles.empty())
            << "the launch shows no radial blur or no particles";
        shot = std::make_unique<app::LargeScreenshot>(scene, std::move(ui), big_w, big_h,
                                                      std::vector<std::filesystem::path>{}, engine::Color{0, 0, 0, 1});
    }
    EXPECT_GT(frames_drawing, 20) << "the picture was not drawn over many frames";
    const auto picture = shot->take();
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, big_w);
    ASSERT_EQ(picture->height, big_h);
    if (const char* dir = std::getenv("DRAGRACE_WRITE_RACE_PICTURES")) {
        std::filesystem::create_directories(dir);
        EXPECT_TRUE(engine::write_png(std::filesystem::path(dir) / "banded_4x.png", *picture, error)) << error;
        EXPECT_TRUE(engine::write_png(std::filesystem::path(dir) / "in_one_go_4x.png", in_one_go, error)) << error;
        EXPECT_TRUE(engine::write_png(std::filesystem::path(dir) / "banded_4x_quarter.png",
                                      half_size(half_size(*picture)), error))
            << error;
    }
    // Pixel by pixel: the same pixels at the same places, drawn by the same shaders.
    long long off = 0;
    int worst = 0;
    for (std::size_t i = 0; i < picture->rgba.size(); ++i) {
        const int d = std::abs(int(picture->rgba[i]) - int(in_one_go.rgba[i]));
        worst = std::max(worst, d);
        off += d > 2 ? 1 : 0;
    }
    const double share = double(off) / double(picture->rgba.size());
    std::printf("banded against in one go: %.6f %% of channels more than 2 apart, the worst %d apart\n", share * 100,
                worst);
    EXPECT_LT(share, 1e-4) << "the banded picture is not the frame drawn in one go";
    EXPECT_TRUE(compare_pictures(half_size(*picture), half_size(in_one_go)).looks_alike());
}

// A picture drawn into the time a frame has left: in a frame already over its time it draws
// the shortest bands, with a little room it waits a few frames at a time and then draws
// those; either way the picture is the one drawn without a limit.
TEST_F(RacePictures, AScreenshotKeptToTheTimeLeftInAFrameIsTheSamePicture) {
    constexpr int shown = 300, multiplier = 2, big_w = width * multiplier, big_h = height * multiplier;
    const Shown launch = raced_to(shown, big_w, big_h);
    ASSERT_TRUE(launch.scene.drawn && launch.scene.amounts.any()) << "the launch shows no post effects";
    const engine::SceneFrame& scene = launch.scene;
    const engine::UiFrame& ui = launch.ui;
    struct Drawn {
        std::shared_ptr<const engine::Pixels> picture;
        int calls = 0;
    };
    auto draw_within = [&](double budget_ms) {
        app::LargeScreenshot shot(scene, ui, big_w, big_h, {}, engine::Color{0, 0, 0, 1});
        Drawn d;
        std::string error;
        while (!shot.advance(*renderer, *painter, error, budget_ms)) ++d.calls;
        EXPECT_TRUE(error.empty()) << error;
        d.picture = shot.take();
        return d;
    };
    const Drawn unlimited = draw_within(std::numeric_limits<double>::infinity());
    const Drawn over = draw_within(-5);
    const Drawn no_room = draw_within(0.5);
    ASSERT_TRUE(unlimited.picture && over.picture && no_room.picture);
    EXPECT_GT(over.calls, 2 * unlimited.calls) << "a frame over its time took whole pieces";
    EXPECT_GT(no_room.calls, 2 * unlimited.calls) << "a frame with too little room was not spared";
    for (const Drawn* d : {&over, &no_room}) {
        // Bands of the shortest size alone would take 144 frames at this size.
        EXPECT_LE(d->calls, app::LargeScreenshot::frames_to_draw) << "the picture fell behind its pace";
        ASSERT_EQ(d->picture->rgba.size(), unlimited.picture->rgba.size());
        long long off = 0;
        for (std::size_t i = 0; i < d->picture->rgba.size(); ++i)
            off += std::abs(int(d->picture->rgba[i]) - int(unlimited.picture->rgba[i])) > 2 ? 1 : 0;
        EXPECT_LT(double(off) / double(d->picture->rgba.size()), 1e-4) << "bands of other sizes drew another picture";
    }
}

// A picture asked for while another is drawn takes the targets the first leaves: all of them,
// the scene's depth too, when it was asked for before the first let go of that; the depth
// alone is made again otherwise. Either way it is the same picture.
TEST_F(RacePictures, AScreenshotAfterAnotherMakesNoTargetWhenTheFirstKeptThemForIt) {
    constexpr int shown = 300, multiplier = 2, big_w = width * multiplier, big_h = height * multiplier;
    const Shown launch = raced_to(shown, big_w, big_h);
    ASSERT_TRUE(launch.scene.drawn && launch.scene.amounts.any()) << "the launch shows no post effects";
    const engine::SceneFrame& scene = launch.scene;
    const engine::UiFrame& ui = launch.ui;
    for (const auto& [kept, targets_made] : {std::pair{true, 0}, std::pair{false, 1}}) {
        app::LargeScreenshot first(scene, ui, big_w, big_h, {}, engine::Color{0, 0, 0, 1});
        app::LargeScreenshot second(scene, ui, big_w, big_h, {}, engine::Color{0, 0, 0, 1});
        if (kept) first.keep_for_next();
        std::string error;
        while (!first.advance(*renderer, *painter, error)) {
        }
        second.reuse(first.leftovers());
        int made = 0;
        bool complete = false;
        while (!complete) {
            complete = second.advance(*renderer, *painter, error);
            made += second.made_target() ? 1 : 0;
        }
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_EQ(made, targets_made) << (kept ? "kept" : "not kept");
        const auto a = first.take(), b = second.take();
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->rgba, b->rgba) << (kept ? "kept" : "not kept");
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
