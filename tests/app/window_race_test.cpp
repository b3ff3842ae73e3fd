// Level 1 played in a real window (SDL's offscreen EGL driver on Mesa's software renderer,
// GLES held to 3.0) on real time by the perfect bot, through tests/app/window_race.script.
// The screenshots stay in the build folder (window_shots/) for people to look at; the test
// checks in them what a person would check.

#include "app/automation/runner.h"
#include "app/automation/script.h"
#include "app/runtime.h"
#include "app/window_loop.h"
#include "engine/camera/camera.h"
#include "engine/physics/collider.h"
#include "engine/platform/png.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

#include "game/race/game_manager.h"
#include "tests/support/gl_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using engine::Pixels;

// A screen rectangle in picture pixels (top row first).
struct Area {
    int x0, y0, x1, y1;
};

// Where an object of the UI lies in a picture of the whole screen.
Area area_of(const engine::World& world, const std::string& path) {
    const engine::GameObject* o = world.find(path);
    if (!o) {
        ADD_FAILURE() << "no object " << path;
        return {0, 0, 0, 0};
    }
    const auto* rect = o->get_component<engine::RectTransform>();
    const auto* canvas = rect ? rect->canvas() : nullptr;
    if (!canvas) {
        ADD_FAILURE() << path << " is not laid out on a canvas";
        return {0, 0, 0, 0};
    }
    const engine::Rect r = rect->canvas_bounds();
    const float k = canvas->scale_factor();
    const int h = world.screen().height;
    return {int(r.min.x * k), h - int((r.min.y + r.size.y) * k), int((r.min.x + r.size.x) * k), h - int(r.min.y * k)};
}

// Where the player's car (its body's box) lies on the screen, seen by the race camera.
Area car_on_screen(const engine::World& world) {
    const game::GameManager* director = game::GameManager::GM.get();
    const engine::GameObject* car = director ? director->Current_Car.get() : nullptr;
    const engine::GameObject* eye = director ? director->MainCamera.get() : nullptr;
    const auto* body = car ? car->get_component<engine::BoxCollider>() : nullptr;
    const auto* camera = eye ? eye->get_component<engine::Camera>() : nullptr;
    if (!body || !camera) {
        ADD_FAILURE() << "no racing car or race camera";
        return {0, 0, 0, 0};
    }
    const float w = float(world.screen().width), h = float(world.screen().height);
    const float tan_y = std::tan(camera->field_of_view * 3.14159265f / 360), tan_x = tan_y * w / h;
    const engine::Quat to_camera = engine::inverse(eye->transform().rotation());
    Area area{int(w), int(h), 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        const engine::Vec3 local{body->center.x + body->size.x * ((corner & 1) ? 0.5f : -0.5f),
                                 body->center.y + body->size.y * ((corner & 2) ? 0.5f : -0.5f),
                                 body->center.z + body->size.z * ((corner & 4) ? 0.5f : -0.5f)};
        const engine::Vec3 world_point = car->transform().position() + car->transform().rotation() * local;
        const engine::Vec3 p = to_camera * (world_point - eye->transform().position());
        const int x = int(w / 2 * (1 + p.x / (p.z * tan_x))), y = int(h / 2 * (1 - p.y / (p.z * tan_y)));
        area = {std::min(area.x0, x), std::min(area.y0, y), std::max(area.x1, x), std::max(area.y1, y)};
    }
    return area;
}

struct Rgb {
    int r, g, b;
};
Rgb at(const Pixels& p, int x, int y) {
    const std::uint8_t* px = p.at(x, y);
    return {px[0], px[1], px[2]};
}

template <class F>
int count(const Pixels& p, Area a, F&& f) {
    int n = 0;
    for (int y = std::max(0, a.y0); y < std::min(p.height, a.y1); ++y)
        for (int x = std::max(0, a.x0); x < std::min(p.width, a.x1); ++x) n += f(at(p, x, y)) ? 1 : 0;
    return n;
}

bool green(Rgb c) { return c.g > 140 && c.g > c.r + 60 && c.g > c.b + 60; }

// The share of pixels of an area that differ clearly between two pictures.
double changed(const Pixels& a, const Pixels& b, Area area) {
    int total = 0, n = 0;
    for (int y = std::max(0, area.y0); y < std::min(a.height, area.y1); ++y)
        for (int x = std::max(0, area.x0); x < std::min(a.width, area.x1); ++x) {
            const Rgb p = at(a, x, y), q = at(b, x, y);
            ++total;
            n += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b) > 90 ? 1 : 0;
        }
    return total ? double(n) / total : 0;
}

// How many distinct colours (in steps of 16) an area has: a flat clear colour has one.
int colours(const Pixels& p, Area a) {
    std::vector<bool> seen(4096);
    int n = 0;
    for (int y = std::max(0, a.y0); y < std::min(p.height, a.y1); y += 2)
        for (int x = std::max(0, a.x0); x < std::min(p.width, a.x1); x += 2) {
            const Rgb c = at(p, x, y);
            const int key = (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4);
            if (!seen[std::size_t(key)]) ++n, seen[std::size_t(key)] = true;
        }
    return n;
}

std::string read_text(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class WindowRace : public testing::Test {
protected:
    void SetUp() override {
        setenv("MESA_GLES_VERSION_OVERRIDE", "3.0", 1);
        if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        fs::remove_all(shots);
        fs::create_directories(shots / "data");
        app::RuntimeOptions options;
        options.content_dir = DRAGRACE_CONTENT_DIR;
        options.data_dir = shots / "data";
        options.seed = 1;
        options.headless = false;
        std::string error;
        runtime = app::Runtime::start(options, error);
        ASSERT_TRUE(runtime) << error;
        runtime->world.screen().width = 1024;
        runtime->world.screen().height = 576;
        window = app::WindowLoop::open(*runtime, true, error);
        if (!window) GTEST_SKIP() << "no GLES 3.0 window: " << error;
        test_support::pin_gl_libraries();
        ASSERT_TRUE(runtime->load_first_scene("1", error)) << error;
    }
    Pixels shot(const std::string& name) {
        std::string error;
        auto p = engine::read_png(shots / name, error);
        if (!p) {
            ADD_FAILURE() << error;
            return {};
        }
        return *p;
    }

    const fs::path shots = fs::path(WINDOW_SHOTS_DIR);
    std::unique_ptr<app::Runtime> runtime;
    std::unique_ptr<app::WindowLoop> window;
};

TEST_F(WindowRace, LevelOneShowsTheCountdownTheTachometerAndTheResultsInEnglishAndArabic) {
    const fs::path script_file = fs::path(DRAGRACE_TESTS_DIR) / "app" / "window_race.script";
    std::string error;
    auto script = app::parse_script(read_text(script_file), script_file.string(), error);
    ASSERT_TRUE(script) << error;
    const fs::path here = fs::current_path();
    fs::current_path(shots);
    std::ostringstream out;
    const int status = app::Runner(*runtime, 60, out).run(*script);
    fs::current_path(here);
    ASSERT_EQ(status, 0) << out.str();

    const engine::World& world = runtime->world;
    const Pixels countdown = shot("countdown.png"), green_needle = shot("tacho_green.png"),
                 needle_out = shot("tacho_out.png"), complete = shot("complete.png");
    ASSERT_EQ(countdown.width, 1024);
    ASSERT_EQ(countdown.height, 576);

    // A drawn scene, not a cleared screen: the sky above and the road below are many colours.
    EXPECT_GT(colours(countdown, {0, 0, 1024, 200}), 6);
    EXPECT_GT(colours(countdown, {0, 400, 1024, 576}), 6);

    // K drew the frame again at 4 times the screen, not an enlarged copy: somewhere a block
    // of 4 x 4 pixels is not all one colour.
    const Pixels big = shot("data/Screenshot1.png");
    ASSERT_EQ(big.width, 4096);
    ASSERT_EQ(big.height, 2304);
    bool detail = false;
    for (int by = 0; by < big.height / 4 && !detail; by += 7)
        for (int bx = 0; bx < big.width / 4 && !detail; bx += 7)
            for (int i = 1; i < 16 && !detail; ++i) {
                const Rgb a = at(big, bx * 4, by * 4), b = at(big, bx * 4 + i % 4, by * 4 + i / 4);
                detail = a.r != b.r || a.g != b.g || a.b != b.b;
            }
    EXPECT_TRUE(detail) << "the 4x screenshot is the screen enlarged";

    // The tachometer's needle is green inside the shift window and not outside it. The dial
    // without its top band, where the shift prompts come and go.
    Area meter = area_of(world, "Canvas/Meter");
    meter.y0 += (meter.y1 - meter.y0) / 5;
    const int inside = count(green_needle, meter, green), outside = count(needle_out, meter, green);
    EXPECT_GT(inside - outside, 300) << "green pixels on the tachometer: " << inside << " inside the window, "
                                    << outside << " outside";

    // The countdown's numbers and the level card, both up during the countdown, lie apart.
    const Area card = area_of(world, "Canvas/StartBar");
    for (const char* number : {"Canvas/Countdown/Three", "Canvas/Countdown/Go"}) {
        const Area n = area_of(world, number);
        EXPECT_TRUE(n.x1 <= card.x0 || card.x1 <= n.x0 || n.y1 <= card.y0 || card.y1 <= n.y0)
            << number << " covers the level card";
    }

    // Racing, the player's car is in sight above the tachometer's dial (the meter's top band is
    // clear of the dial) and beside the shift prompts.
    const Area car_box = car_on_screen(world), dial = area_of(world, "Canvas/Meter"),
               prompt = area_of(world, "Canvas/Prompts/ShiftPerfect");
    EXPECT_LE(car_box.y1, dial.y0 + (dial.y1 - dial.y0) / 5)
        << "the car's box reaches down to row " << car_box.y1 << ", the dial starts at row " << dial.y0;
    EXPECT_GE(car_box.y0, 0) << "the car is above the screen";
    EXPECT_TRUE(car_box.x1 <= prompt.x0 || prompt.x1 <= car_box.x0 || car_box.y1 <= prompt.y0 ||
                prompt.y1 <= car_box.y0)
        << "the shift prompt covers the car, columns " << car_box.x0 << ".." << car_box.x1;

    // The level-complete panel covers its place on the screen.
    const Area panel = area_of(world, "Canvas/LevelComplete");
    EXPECT_GT(changed(countdown, complete, panel), 0.5);

    // The Arabic race shows its own pictures where the texts are: the Perfect banner differs
    // from the English one in the same place.
    const Pixels perfect = shot("perfect.png"), perfect_ar = shot("perfect_ar.png");
    const Area banner = area_of(world, "Canvas/Banners/Perfect");
    EXPECT_GT(changed(countdown, perfect, banner), 0.1) << "the Perfect banner is not on screen";
    EXPECT_GT(changed(perfect, perfect_ar, banner), 0.05) << "the Arabic banner looks like the English one";
}

}  // namespace
