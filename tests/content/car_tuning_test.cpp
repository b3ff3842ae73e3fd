// The car content as the game loads it: every car prefab is built by the scene loader with the
// game's classes and driven on a flat road the way the race drives it (accelerator held
// through Car_Inputs_Custom, up-shifts through Car_Inputs_Custom::GearUp so the real judging
// and drag penalties apply, boosts granted as the race director grants them). The figures are
// printed for the tuning notes; the checks hold the tuning targets with tolerant bounds.

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "game/race/ai_controller.h"
#include "game/race/car_inputs_custom.h"
#include "game/race/custom_follow_ai.h"
#include "game/race/gas_motor.h"
#include "tests/content/drag_run.h"
#include "tests/support/error_log.h"
#include "vehicle/ai/follow_driver.h"
#include "vehicle/chassis/driving_assist.h"
#include "vehicle/chassis/vehicle.h"
#include "vehicle/chassis/wheel.h"
#include "vehicle/drivetrain/drive_force.h"
#include "vehicle/drivetrain/gearbox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using content_test::car_file;
using content_test::DragRun;
using content_test::RunResult;
using content_test::Track;

constexpr int car_count = 10;

class CarContent : public ::testing::Test {
protected:
    void TearDown() override { content_test::reset_race_statics(); }
};

// What every prefab must hold for the race code to find its parts.
TEST_F(CarContent, EveryPrefabHasTheRaceParts) {
    for (bool opponent : {false, true})
        for (int i = 0; i < car_count; ++i) {
            const std::string file = car_file(i, opponent);
            SCOPED_TRACE(file);
            test::ErrorLog errors;
            Track track;
            engine::GameObject* car = track.spawn(file, {0, 0.6f, 0});
            ASSERT_NE(car, nullptr);
            // Every part finds what it needs when the car starts.
            for (int frame = 0; frame < 3; ++frame) track.step();
            for (const std::string& line : errors.lines) ADD_FAILURE() << line;
            EXPECT_EQ(car->tag(), opponent ? "AI" : "Player");
            ASSERT_NE(car->get_component<engine::Rigidbody>(), nullptr);
            ASSERT_NE(car->get_component<engine::BoxCollider>(), nullptr);
            ASSERT_NE(car->get_component<vehicle::Vehicle>(), nullptr);
            ASSERT_NE(car->get_component<vehicle::DrivingAssist>(), nullptr);
            EXPECT_NE(car->find_child("TireTrigger"), nullptr);
            if (opponent) {
                EXPECT_NE(car->get_component<vehicle::FollowDriver>(), nullptr);
                EXPECT_NE(car->get_component<game::AI_Controller>(), nullptr);
                EXPECT_EQ(car->get_component<game::Car_Inputs_Custom>(), nullptr);
            } else {
                EXPECT_NE(car->get_component<game::Car_Inputs_Custom>(), nullptr);
                auto* follow = car->get_component<game::CustomFollowAI>();
                ASSERT_NE(follow, nullptr);
                EXPECT_FALSE(follow->enabled());
            }

            // The gearbox ticks before the engine: it comes first in the tree.
            const auto& parts = car->children();
            const auto gearbox_at = std::find(parts.begin(), parts.end(), car->find_child("Gearbox"));
            const auto engine_at = std::find(parts.begin(), parts.end(), car->find_child("Engine"));
            ASSERT_NE(gearbox_at, parts.end());
            ASSERT_NE(engine_at, parts.end());
            EXPECT_LT(gearbox_at, engine_at);

            auto* gearbox = (*gearbox_at)->get_component<vehicle::Gearbox>();
            auto* motor = (*engine_at)->get_component<game::GasMotor>();
            ASSERT_NE(gearbox, nullptr);
            ASSERT_NE(motor, nullptr);
            EXPECT_EQ(gearbox->automatic, opponent);
            EXPECT_EQ(gearbox->gear_count(), 7);  // reverse, neutral, five forward gears
            EXPECT_EQ(motor->transmission.get(), gearbox);
            ASSERT_EQ(motor->outputDrives.size(), 1u);
            EXPECT_EQ(motor->outputDrives[0].get(), gearbox->get_component<vehicle::DriveForce>());
            EXPECT_GT(motor->torqueCurve.evaluate(0), 0.3f) << "the wheels cannot start on zero torque";
            EXPECT_FLOAT_EQ(motor->maxRPM, motor->torqueCurve.keys.back().time);
            // Ratios fall gear by gear, and the speed limits use the wheels' own radius.
            for (int g = vehicle::Gearbox::first_gear + 1; g < gearbox->gear_count(); ++g)
                EXPECT_LT(gearbox->gear_ratios[std::size_t(g)], gearbox->gear_ratios[std::size_t(g - 1)]);
            EXPECT_LT(gearbox->gear_ratios[vehicle::Gearbox::reverse_gear], 0);

            // Driven rear wheels, in the gearbox's outputs; free front wheels that steer.
            ASSERT_EQ(gearbox->outputs.size(), 2u);
            for (const char* name : {"WheelRL", "WheelRR"}) {
                engine::GameObject* w = car->find_child(name);
                ASSERT_NE(w, nullptr) << name;
                auto* link = w->get_component<vehicle::DriveForce>();
                ASSERT_NE(link, nullptr) << name;
                EXPECT_TRUE(std::any_of(gearbox->outputs.begin(), gearbox->outputs.end(),
                                        [&](const auto& out) { return out.get() == link; }))
                    << name;
                EXPECT_FLOAT_EQ(w->get_component<vehicle::Wheel>()->radius, gearbox->wheel_radius) << name;
            }
            for (const char* name : {"WheelFL", "WheelFR"}) {
                engine::GameObject* w = car->find_child(name);
                ASSERT_NE(w, nullptr) << name;
                EXPECT_EQ(w->get_component<vehicle::DriveForce>(), nullptr) << name;
                EXPECT_GT(w->get_component<vehicle::Wheel>()->max_steer_angle, 0) << name;
            }
        }
}

// Every car has a look of its own for the renderer: colours and proportions.
TEST_F(CarContent, LooksTellTheCarsApart) {
    std::ifstream in(std::string(DRAGRACE_CONTENT_DIR) + "/prefabs/cars/looks.json");
    ASSERT_TRUE(in.good());
    const auto looks = nlohmann::json::parse(in);
    const auto& cars = looks.at("cars");
    ASSERT_EQ(cars.size(), std::size_t(car_count));
    std::vector<std::string> seen;
    for (int i = 0; i < car_count; ++i) {
        const auto& look = cars.at(std::size_t(i));
        EXPECT_EQ(look.at("index").get<int>(), i);
        const std::string colours = look.at("body_colour").get<std::string>() + look.at("stripe_colour").get<std::string>();
        EXPECT_EQ(std::count(seen.begin(), seen.end(), colours), 0) << "car " << i << " looks like another";
        seen.push_back(colours);
        // The proportions are the body collider's.
        Track track;
        engine::GameObject* car = track.spawn(car_file(i, false), {0, 0, 0});
        ASSERT_NE(car, nullptr);
        const engine::Vec3 size = car->get_component<engine::BoxCollider>()->size;
        const auto& body = look.at("body_size");
        EXPECT_FLOAT_EQ(body.at(0).get<float>(), size.x) << i;
        EXPECT_FLOAT_EQ(body.at(1).get<float>(), size.y) << i;
        EXPECT_FLOAT_EQ(body.at(2).get<float>(), size.z) << i;
    }
}

// The tuning targets, on 400 m runs from a perfect launch with the accelerator held.
TEST_F(CarContent, DragRunsMeetTheTuningTargets) {
    test::ErrorLog errors;
    std::vector<float> perfect_times;
    std::printf("[ figures  ] car | 400 m: perfect (0.8)  early (0.6)  late (0.95)  late (0.92)  automatic | "
                "top speed m/s (figure) | time in window 0.7-0.85 per gear, s | boost left\n");
    for (int i = 0; i < car_count; ++i) {
        SCOPED_TRACE("car " + std::to_string(i));
        const RunResult perfect = DragRun::manual(car_file(i, false), 0.8f);
        const RunResult early = DragRun::manual(car_file(i, false), 0.6f);
        const RunResult late = DragRun::manual(car_file(i, false), 0.95f);
        // Where the automatic gearbox would shift.
        const RunResult late_auto = DragRun::manual(car_file(i, false), 0.92f);
        const RunResult automatic = DragRun::automatic(car_file(i, true));
        ASSERT_TRUE(perfect.finished && early.finished && late.finished && late_auto.finished && automatic.finished);

        std::printf("[ figures  ] %3d | %6.2f s  %6.2f s  %6.2f s  %6.2f s  %6.2f s | %5.1f (%5.1f) |", i,
                    perfect.time_400, early.time_400, late.time_400, late_auto.time_400, automatic.time_400,
                    perfect.top_speed, perfect.top_speed * 2.23694f * 1.5f);
        for (float w : late.window) std::printf(" %5.2f", w);
        std::printf(" | %.2f\n", perfect.boost_left);

        // Each policy was judged as meant, four up-shifts each.
        EXPECT_EQ(perfect.verdicts.perfect, 4);
        EXPECT_EQ(early.verdicts.early, 4);
        EXPECT_EQ(late.verdicts.late, 4);
        EXPECT_EQ(late_auto.verdicts.late, 4);
        EXPECT_GE(perfect.time_400, 10);
        EXPECT_LE(perfect.time_400, 16);
        EXPECT_GT(early.time_400 - perfect.time_400, 0.3f);
        EXPECT_GT(late.time_400 - perfect.time_400, 0.3f);
        EXPECT_GT(late_auto.time_400 - perfect.time_400, 0.3f);
        // A person can catch the window in every gear that has a shift to judge (measured on the
        // late run, whose pitch climbs through the whole window in each gear).
        for (std::size_t g = 0; g + 1 < late.window.size(); ++g)
            EXPECT_GE(late.window[g], 0.25f) << "gear " << g + 1;
        // A launch and four perfect shifts do not empty the boost reserve.
        EXPECT_GT(perfect.boost_left, 0);
        EXPECT_EQ(perfect.boost_empty_ticks, 0);
        perfect_times.push_back(perfect.time_400);
    }
    for (std::size_t i = 1; i < perfect_times.size(); ++i)
        EXPECT_LT(perfect_times[i], perfect_times[i - 1]) << "car " << i << " is not faster than car " << i - 1;
    for (const std::string& line : errors.lines) ADD_FAILURE() << line;
}

// The test scene: two cars side by side on the long road. The player's car is driven with
// perfect shifts, the opponent drives itself (follow driver, automatic gearbox).
TEST_F(CarContent, TwoCarsOnTheDragStrip) {
    const content_test::StripResult r = content_test::run_drag_strip();
    ASSERT_TRUE(r.loaded) << r.error;
    std::printf("[ figures  ] DragStrip: player car %.2f s to 400 m, top %.1f m/s; opponent %.2f s, top %.1f m/s, "
                "its recorder %.2f s, figure %.1f; lane gap %.2f m at the line\n",
                r.player.time_400, r.player.top_speed, r.opponent.time_400, r.opponent.top_speed, r.recorded_time,
                r.recorded_top_speed, r.lane_gap);
    EXPECT_NEAR(r.start_gap, 4, 0.01f);
    EXPECT_NEAR(r.finish_distance, 400, 0.5f);
    ASSERT_TRUE(r.player.finished);
    ASSERT_TRUE(r.opponent.finished);
    EXPECT_LT(r.opponent.time_400, 16);
    EXPECT_EQ(r.player.verdicts.perfect, 4);
    // Both keep their lanes.
    EXPECT_NEAR(r.lane_gap, 4, 0.5f);
    // The recorder counted from the release (and, with no finish line, goes on past it).
    EXPECT_GE(r.recorded_time, r.opponent.time_400 - 0.02f);
    EXPECT_GE(r.recorded_top_speed, r.opponent.top_speed * 2.23694f * 1.5f - 0.5f);
}

}  // namespace
