/*
 * Checks the two components that present the chosen car: one spawns its prefab, the other shows
 * its picture. Both take the choice from the static GameManager::Car_Index when their object is
 * activated, so the tests set the index first and then switch the objects on.
 */
#include "game/frontend/activate_car.h"
#include "game/frontend/selected_car.h"

#include "engine/ui/image.h"
#include "game/race/game_manager.h"
#include "tests/game/frontend/menu_world.h"
#include "tests/support/error_log.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::GameManager;

// Each showing of the objects spawns and pictures the car chosen last.
TEST(ChosenCar, ShowsTheChosenCarEachTimeItIsShown) {
    test::MenuWorld menu;
    menu.content.write("prefabs/car_a.json", R"({ "objects": [ { "name": "CarA" } ] })");
    menu.content.write("prefabs/car_b.json", R"({ "objects": [ { "name": "CarB" } ] })");
    menu.load_menu(R"(
  { "name": "Podium", "active": false, "components": [ { "type": "VehicleSpawner", "cars": ["prefabs/car_a.json", "prefabs/car_b.json"] },
      { "type": "Selected_Car" } ] },
  { "name": "Picture", "active": false, "components": [ { "type": "Image" }, { "type": "Activate_Car", "Car_Sprites": ["car_a", "car_b"] } ] })");
    // Car 1 goes first because 0 is the value the world starts with. The second round is the one
    // that proves the earlier car is removed, since CarB exists by then.
    for (const int car : {1, 0}) {
        GameManager::Car_Index = car;
        for (const char* path : {"Podium", "Picture"}) menu.object(path).set_active(true);
        menu.frame();
        EXPECT_NE(menu.world.find(car ? "CarB" : "CarA"), nullptr);
        EXPECT_EQ(menu.world.find(car ? "CarA" : "CarB"), nullptr) << "the car before goes";
        EXPECT_EQ(menu.object("Picture").get_component<engine::Image>()->sprite, car ? "car_b" : "car_a");
        // Hiding both makes the next round a new showing.
        for (const char* path : {"Podium", "Picture"}) menu.object(path).set_active(false);
    }
}

TEST(ChosenCar, ACarWithoutAPictureIsReportedAndTheLastStays) {
    test::MenuWorld menu;
    menu.load_menu(R"(
  { "name": "Picture", "components": [ { "type": "Image", "sprite": "before" }, { "type": "Activate_Car", "Car_Sprites": ["car_a"] } ] })");
    EXPECT_EQ(menu.object("Picture").get_component<engine::Image>()->sprite, "car_a");
    // Starts after the load, so only the second showing's report is counted: index 3 with a single
    // sprite.
    test::ErrorLog errors;
    GameManager::Car_Index = 3;
    menu.object("Picture").set_active(false);
    menu.object("Picture").set_active(true);
    EXPECT_EQ(menu.object("Picture").get_component<engine::Image>()->sprite, "car_a");
    EXPECT_EQ(errors.lines.size(), 1u);
}

}  // namespace
