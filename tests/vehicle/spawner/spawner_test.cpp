/*
 * Spawns cars from small prefabs written to a content directory and checks the spawner's
 * bookkeeping and its labels. The fixture registers the component classes, writes two prefabs and
 * places a turned spawner. The tests then call spawn, step the world so the readouts refresh, and
 * compare the labels, the top speed and the current car.
 */
#include "engine/core/world.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_classes.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_loader.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_classes.h"
#include "tests/support/content_dir.h"
#include "tests/support/error_log.h"
#include "vehicle/drivetrain/gearbox.h"
#include "vehicle/spawner/vehicle_spawner.h"
#include "vehicle/vehicle_classes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using vehicle::VehicleSpawner;

class SpawnerTest : public ::testing::Test {
protected:
    SpawnerTest() {
        // Prefabs name their components by type, so the classes are registered before anything is
        // spawned.
        engine::add_ui_classes(registry);
        engine::add_physics_classes(registry);
        vehicle::add_vehicle_classes(registry);
        // Gravity is off because there is no road here, and a fall would change the speed being
        // measured. start_gear 1 is neutral, which the gear label later shows as N.
        dir.write("prefabs/a.json", R"({"objects": [{"name": "CarA", "components": [
            {"type": "Rigidbody", "use_gravity": false}, {"type": "Vehicle"}],
            "children": [{"name": "Gearbox", "components": [{"type": "Gearbox", "start_gear": 1}]}]}]})");
        dir.write("prefabs/b.json", R"({"objects": [{"name": "CarB", "components": [
            {"type": "Rigidbody", "use_gravity": false}, {"type": "Vehicle"}]}]})");
        auto& o = world.create("Spawner");
        o.transform().local_position = {5, 1, 2};
        o.transform().set_local_euler_angles({0, 90, 0});
        spawner = &o.add_component<VehicleSpawner>();
        spawner->cars = {"prefabs/a.json", "prefabs/b.json"};
        spawner->speed_label = &world.create("Speed").add_component<engine::Text>();
        spawner->gear_label = &world.create("Gear").add_component<engine::Text>();
    }

    // The order matters: the loader is built from the world, the registry and the directory's
    // mounts.
    test::ContentDir dir;
    engine::World world;
    engine::PhysicsSystem physics{world};
    engine::ClassRegistry registry;
    engine::SceneLoader loader{world, registry, dir.mounts()};
    VehicleSpawner* spawner = nullptr;
};

TEST_F(SpawnerTest, SpawnsTheChosenCarAtItsPoseAndReplacesThePreviousOne) {
    engine::GameObject* a = spawner->spawn(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(spawner->new_vehicle(), a);
    EXPECT_EQ(a->name(), "CarA");
    EXPECT_NEAR(a->transform().position().x, 5, 1e-5);
    EXPECT_NEAR(a->transform().euler_angles().y, 90, 1e-3);
    engine::GameObject* b = spawner->spawn(1);
    // CarA is looked up only after a step, which leaves room for a removal that completes during
    // the frame.
    world.step(0.02f);
    EXPECT_EQ(spawner->new_vehicle(), b);
    EXPECT_EQ(world.find("CarA"), nullptr);

    // Created after the good spawns, so it collects only the error of the bad request.
    test::ErrorLog errors;
    EXPECT_EQ(spawner->spawn(2), nullptr);
    EXPECT_THAT(errors.lines, ::testing::ElementsAre("Spawner: no car 2 in a list of 2"));
    EXPECT_EQ(spawner->new_vehicle(), b);  // a bad request leaves the car in place
}

TEST_F(SpawnerTest, SpeedReadoutShowsTheFigureKeepsTheTopSpeedAndTellsTheGame) {
    // No real speed is negative, so -1 shows whether the callback ran.
    float recorded = -1;
    spawner->on_top_speed = [&](float top) { recorded = top; };
    engine::GameObject* car = spawner->spawn(0);
    auto* body = car->get_component<engine::Rigidbody>();
    // The car spawned facing +x, so this motion is sideways to it and still counts in full.
    body->set_velocity({0, 0, 10});
    world.step(0.02f);
    EXPECT_NEAR(spawner->speed_figure(), 10 * 2.23694f * 1.5f, 1e-3);
    // The label rounds to the nearest whole number: 33.55 shows as 34, and 13.42 further down as
    // 13.
    EXPECT_EQ(spawner->speed_label->text, "34");
    EXPECT_EQ(spawner->gear_label->text, "N");
    body->set_velocity({0, 0, 4});
    world.step(0.02f);
    EXPECT_EQ(spawner->speed_label->text, "13");
    EXPECT_NEAR(spawner->top_speed(), 33.55f, 0.01f);
    EXPECT_FLOAT_EQ(recorded, spawner->top_speed());
}

TEST(GearText, ReverseNeutralAndForwardGears) {
    // Forward gears start at index 2, so the number shown is the index minus one.
    EXPECT_EQ(vehicle::gear_text(0), "R");
    EXPECT_EQ(vehicle::gear_text(1), "N");
    EXPECT_EQ(vehicle::gear_text(2), "1");
    EXPECT_EQ(vehicle::gear_text(6), "5");
}

}  // namespace
