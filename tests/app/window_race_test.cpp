// Level 1 played in a real window (SDL's offscreen EGL driver on Mesa's software renderer,
// GLES held to 3.0) on real time by the perfect bot, through tests/app/window_race.script.
// The screenshots stay in the build folder (window_shots/) for people to look at; the test
// checks in them what a person would check.

#include "tests/app/window_fixture.h"

#include "engine/camera/camera.h"
#include "engine/physics/collider.h"
#include "game/race/game_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using engine::Pixels;
using namespace test_support;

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
    // Where they are drawn.
    const engine::Quat to_camera = engine::inverse(eye->transform().drawn_rotation());
    Area area{int(w), int(h), 0, 0};
    for (int corner = 0; corner < 8; ++corner) {
        const engine::Vec3 local{body->center.x + body->size.x * ((corner & 1) ? 0.5f : -0.5f),
                                 body->center.y + body->size.y * ((corner & 2) ? 0.5f : -0.5f),
                                 body->center.z + body->size.z * ((corner & 4) ? 0.5f : -0.5f)};
        const engine::Vec3 world_point = car->transform().drawn_position() + car->transform().drawn_rotation() * local;
        const engine::Vec3 p = to_camera * (world_point - eye->transform().drawn_position());
        const int x = int(w / 2 * (1 + p.x / (p.z * tan_x))), y = int(h / 2 * (1 - p.y / (p.z * tan_y)));
        area = {std::min(area.x0, x), std::min(area.y0, y), std::max(area.x1, x), std::max(area.y1, y)};
    }
    return area;
}


class WindowRace : public WindowGame {
protected:
    WindowRace() : WindowGame(WINDOW_SHOTS_DIR) {}
    void SetUp() override { start("1"); }
};

TEST_F(WindowRace, LevelOneShowsTheCountdownTheTachometerAndTheResultsInEnglishAndArabic) {
    run_script("window_race.script");
    if (HasFatalFailure()) return;

    const engine::World& world = runtime->world;
    const Pixels countdown = shot("countdown.png"), green_needle = shot("tacho_green.png"),
                 needle_out = shot("tacho_out.png"), complete = shot("complete.png");
    ASSERT_EQ(countdown.width, 1024);
    ASSERT_EQ(countdown.height, 576);

    // A drawn scene, not a cleared screen: the sky above and the road below are many colours.
    EXPECT_GT(colours(countdown, {0, 0, 1024, 200}), 6);
    EXPECT_GT(colours(countdown, {0, 400, 1024, 576}), 6);

    // K drew the frame again at 4 times the screen, not an enlarged copy: somewhere a block
    // of 4 x 4 pixels is not all one colour. Its file is written on a worker.
    EXPECT_TRUE(window->finish_screenshots().empty());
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
