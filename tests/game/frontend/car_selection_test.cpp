/*
 * Drives the showroom's Car_Selection component in a headless menu scene and checks what the
 * player would see and what is stored. The Showroom helper writes preferences, loads the scene and
 * runs one frame; the tests then call the button handlers directly and step the clock. Results are
 * read back from scene objects, from the preference store and from the static
 * GameManager::Car_Index. Order matters: progress, coins and bought cars must be stored before the
 * scene loads, and a step to the next car is refused until the guard of the step before it has run
 * out.
 */
#include "game/frontend/car_selection.h"

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/progress/pref_keys.h"
#include "game/race/game_manager.h"
#include "tests/game/frontend/menu_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::Car_Selection;
using game::GameManager;
namespace keys = game::keys;

// The price and stat lists in the scene text are written out for eight cars, so a change here
// needs the same change there.
constexpr int car_count = 8;
const std::vector<int> prices = {0, 100, 200, 300, 400, 450, 500, 600};
// Repeats the scene's "topSpeed" list so that expected bar fills can be worked out from it; the
// two must stay equal.
const std::vector<float> top_speeds = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};

// Returns scene nodes that begin with a comma, because they are appended to
// menu_controller_nodes(). The loop builds two matching lists: the paths "Row/Car0" to "Row/Car7"
// that the component is wired to, and the child nodes those paths lead to. Buy and NoCoins start
// inactive, so a test that finds one active knows the component opened it.
std::string showroom_nodes() {
    std::string cars, car_nodes;
    for (int i = 0; i < car_count; ++i) {
        cars += std::string(i ? ", " : "") + "\"Row/Car" + std::to_string(i) + "\"";
        car_nodes += std::string(i ? ", " : "") + "{ \"name\": \"Car" + std::to_string(i) + "\" }";
    }
    return R"(,
  { "name": "Row", "components": [ { "type": "Car_Selection", "Distance": 5, "Cars": [)" + cars + R"(],
      "priceOfIndividualCar": [0, 100, 200, 300, 400, 450, 500, 600],
      "Next_Btn": "UI/Next", "Previous_Btn": "UI/Previous", "SelectCar_Btn": "UI/Select", "BottomText": "UI/Status",
      "topSpeed": [0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8], "handling": [0.8, 0.7, 0.6, 0.5, 0.4, 0.3, 0.2, 0.1],
      "acceleration": [0.5, 0.5, 0.5, 0.5, 0.6, 0.6, 0.6, 0.6],
      "_topSpeed": "UI/TopSpeed", "_handling": "UI/Handling", "_acceleration": "UI/Acceleration", "totalCoins": "UI/Coins",
      "englishCar": "unlocked", "ArabicCar": "unlocked.ar", "englishCarlock": "locked", "ArabicCarlock": "locked.ar",
      "unlockCar": "unlock_face", "selectCar": "select_face", "buyCarFromCoins": "UI/Buy", "dontHaveEnoughCoins": "UI/NoCoins" } ],
    "children": [)" + car_nodes + R"(] },
  { "name": "UI", "components": [ { "type": "Canvas" } ], "children": [
      { "name": "Next", "components": [ { "type": "RectTransform" }, { "type": "Image" }, { "type": "Button" } ] },
      { "name": "Previous", "components": [ { "type": "RectTransform" }, { "type": "Image" }, { "type": "Button" } ] },
      { "name": "Select", "components": [ { "type": "RectTransform" }, { "type": "Image" }, { "type": "Button" } ],
        "children": [ { "name": "Price", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] } ] },
      { "name": "Status", "components": [ { "type": "RectTransform" }, { "type": "Image" } ] },
      { "name": "TopSpeed", "components": [ { "type": "RectTransform" }, { "type": "Image", "image_type": "filled" } ] },
      { "name": "Handling", "components": [ { "type": "RectTransform" }, { "type": "Image", "image_type": "filled" } ] },
      { "name": "Acceleration", "components": [ { "type": "RectTransform" }, { "type": "Image", "image_type": "filled" } ] },
      { "name": "Coins", "components": [ { "type": "RectTransform" }, { "type": "Text" } ] },
      { "name": "Buy", "active": false },
      { "name": "NoCoins", "active": false } ] })";
}

// Keeps the menu world and a pointer to the row component together for one test. The row pointer
// leads into the scene that menu loaded, so it is good only while that scene stays loaded.
class Showroom {
public:
    // Progress first, then the scene and its first frame.
    explicit Showroom(int cars_unlocked = 0, int coins = -1, const std::string& saved = "") {
        // Zero leaves the key absent, which is how a test gets a player without stored progress.
        if (cars_unlocked) menu.prefs->set_int(keys::Cars, cars_unlocked);
        // Zero is a real amount here, so -1 stands for "leave the key absent".
        if (coins >= 0) menu.prefs->set_int(keys::CoinsGame, coins);
        if (!saved.empty()) menu.prefs->set_string(keys::carSaved, saved);
        menu.load_menu(test::menu_controller_nodes() + showroom_nodes());
        row = menu.object("Row").get_component<Car_Selection>();
        menu.frame();
    }
    // Steps forward until `car` is on show, waiting out each step's guard.
    void step_to(int car) {
        // Only steps forward: a car at or before the one on show returns at once. The target must
        // be at most car_count - 1, since the last car refuses Next_Car and the loop would not
        // end. Each pass runs 16 frames, 0.32 s, just over the 0.3 s guard.
        while (row->CurretIndex < car) {
            row->Next_Car();
            menu.run(0.32);
        }
    }
    float top_speed_bar() { return menu.object("UI/TopSpeed").get_component<engine::Image>()->fill_amount(); }
    bool interactable(const std::string& path) { return menu.object(path).get_component<engine::Button>()->interactable; }
    std::string face() { return menu.object("UI/Select").get_component<engine::Image>()->sprite; }
    engine::Vec2 face_size() { return menu.object("UI/Select").get_component<engine::RectTransform>()->size_delta; }
    engine::Vec3 face_scale() { return menu.object("UI/Select").transform().local_scale; }
    std::string status() { return menu.object("UI/Status").get_component<engine::Image>()->sprite; }

    test::MenuWorld menu;
    Car_Selection* row = nullptr;
};

// Opens on the highest car unlocked by progress, the bars filling from the car before it.
TEST(CarSelection, OpensOnTheHighestUnlockedCar) {
    struct Case {
        int cars_pref;  // 0: absent
        int on_show;
        float bars_from;
        bool previous_open, next_open;
    };
    // Four unlocked cars open on index 3 with the bars starting from car 2's values; with no
    // stored progress car 0 is on show and the bars start from zero.
    const std::vector<Case> cases = {
        {0, 0, 0.0f, false, true},
        {4, 3, top_speeds[2], true, true},
        {10, 7, top_speeds[6], true, false},  // a row shorter than the unlocked cars stops at its end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cars_pref);
        Showroom s(c.cars_pref);
        EXPECT_EQ(s.row->CurretIndex, c.on_show);
        // The row slides and its cars keep their places in it: with a distance of 5, showing car 3
        // puts the row at -15 while Car3 stays at 15 inside it.
        EXPECT_FLOAT_EQ(s.menu.object("Row").transform().local_position.x, -5.0f * float(c.on_show));
        EXPECT_FLOAT_EQ(s.menu.object("Row/Car3").transform().local_position.x, 15.0f);
        EXPECT_EQ(s.interactable("UI/Previous"), c.previous_open);
        EXPECT_EQ(s.interactable("UI/Next"), c.next_open);
        EXPECT_FALSE(s.row->isLocked);
        EXPECT_EQ(s.face(), "select_face");
        EXPECT_FALSE(s.menu.active("UI/Select/Price"));
        EXPECT_EQ(s.status(), "unlocked");
        EXPECT_EQ(s.menu.object("UI/Coins").get_component<engine::Text>()->text, "0");
        // 24 frames plus the one the constructor ran make 0.5 s of a 1 s fill. With four cars
        // unlocked the bar runs from 0.3 to 0.4 and should stand at about 0.35.
        s.menu.run(0.48);  // half-way, the first frame included
        EXPECT_NEAR(s.top_speed_bar(), (c.bars_from + top_speeds[std::size_t(c.on_show)]) / 2, 0.01f);
        // Brings the total to 1.1 s, past the end of the fill, so the bar must now hold the car's
        // exact value and isLerping must have dropped.
        s.menu.run(0.6);
        EXPECT_FLOAT_EQ(s.top_speed_bar(), top_speeds[std::size_t(c.on_show)]);
        EXPECT_FALSE(s.row->isLerping);
    }
}

TEST(CarSelection, ALockedCarShowsItsPriceOnTheLargeFace) {
    // No stored progress: the row opens on car 0, and car 2 is locked with a price of 200.
    Showroom s;
    s.step_to(2);
    EXPECT_TRUE(s.row->isLocked);
    EXPECT_EQ(s.face(), "unlock_face");
    EXPECT_EQ(s.face_size(), (engine::Vec2{379, 367}));
    EXPECT_EQ(s.face_scale(), (engine::Vec3{0.63f, 0.63f, 0}));
    EXPECT_EQ(s.status(), "locked");
    EXPECT_TRUE(s.menu.active("UI/Select/Price"));
    EXPECT_EQ(s.menu.object("UI/Select/Price").get_component<engine::Text>()->text, "200");
    EXPECT_EQ(s.row->price, 200);
}

// The showroom reads the language when it is created: after the menu's language manager, the first
// time its screen opens.
TEST(CarSelection, TheStatusLabelSpeaksTheMenuLanguage) {
    for (const int language : {0, 1}) {
        test::MenuWorld menu;
        std::string nodes = test::menu_controller_nodes() + showroom_nodes();
        // Makes the row start inactive by replacing the 14 characters of its name field, so that
        // its creation is put off until the test activates it.
        nodes.replace(nodes.find("\"name\": \"Row\","), 14, "\"name\": \"Row\", \"active\": false,");
        menu.load_menu(nodes);
        menu.frame();
        // Must come after the load, because creating the language manager sets the language back
        // to 0, and before the row is activated, because that is when the showroom reads it.
        game::MainMenuController::language_id = language;
        menu.object("Row").set_active(true);
        menu.frame();
        EXPECT_EQ(menu.object("UI/Status").get_component<engine::Image>()->sprite, language ? "unlocked.ar" : "unlocked");
        menu.object("Row").get_component<Car_Selection>()->Next_Car();
        EXPECT_EQ(menu.object("UI/Status").get_component<engine::Image>()->sprite, language ? "locked.ar" : "locked");
    }
}

// Two presses inside the 0.3 s guard move one car; the move takes 0.25 s.
TEST(CarSelection, AStepRefusesTheNextForThreeTenths) {
    Showroom s(1);
    s.row->Next_Car();
    // Only 0.1 s into the first step, so the second press falls inside the guard and must leave
    // the index at 1.
    s.menu.run(0.1);
    s.row->Next_Car();
    EXPECT_EQ(s.row->CurretIndex, 1);
    // 0.26 s after the first press: the slide has ended, though the guard still has 0.04 s to go.
    s.menu.run(0.16);
    EXPECT_FLOAT_EQ(s.menu.object("Row").transform().local_position.x, -5);
    // 0.32 s after the first press the guard is over and the next press counts.
    s.menu.run(0.06);
    s.row->Next_Car();
    EXPECT_EQ(s.row->CurretIndex, 2);
    s.menu.run(0.32);
    // Unlike Next_Car, this step has the row in its final place after a single frame: car 3 at
    // -15.
    s.row->Next_Car_NN();
    s.menu.frame();
    EXPECT_FLOAT_EQ(s.menu.object("Row").transform().local_position.x, -15);
}

TEST(CarSelection, StepsStopAtBothEnds) {
    Showroom s(1);
    // Car 0 is on show, so stepping back must leave the index alone instead of taking it to -1.
    s.row->Previous_Car();
    s.menu.run(0.32);
    EXPECT_EQ(s.row->CurretIndex, 0);
    s.step_to(car_count - 1);
    EXPECT_FALSE(s.interactable("UI/Next"));
    s.row->Next_Car();
    s.menu.run(0.32);
    EXPECT_EQ(s.row->CurretIndex, car_count - 1);
    EXPECT_FLOAT_EQ(s.menu.object("Row").transform().local_position.x, -35);
    // Stepping back from the last car opens the Next button again, and car 6 has neighbours on
    // both sides, so both buttons must be open.
    s.row->Previous_Car();
    s.menu.run(0.32);
    EXPECT_EQ(s.row->CurretIndex, car_count - 2);
    EXPECT_TRUE(s.interactable("UI/Next"));
    EXPECT_TRUE(s.interactable("UI/Previous"));
}

// Car 6 costs 500: with 800 coins the purchase leaves 300 and "06"; select then races it.
TEST(CarSelection, BuyingACarWithCoinsMakesItDrivableAndSelectRacesIt) {
    Showroom s(1, 800);
    s.step_to(6);
    // On a locked car, select only opens the buy panel; the coins are taken by yesBuyCarFromCoins.
    s.row->Select_Car();
    EXPECT_TRUE(s.menu.active("UI/Buy"));
    s.row->yesBuyCarFromCoins();
    EXPECT_EQ(s.menu.prefs->get_int(keys::CoinsGame, 0), 300);
    // Bought cars are stored as one digit each. With nothing stored before, the string starts with
    // car 0, and the digit of the new car is added to it.
    EXPECT_EQ(s.menu.prefs->get_string(keys::carSaved, ""), "06");
    EXPECT_FALSE(s.menu.active("UI/Buy"));
    EXPECT_EQ(s.face(), "select_face");
    EXPECT_EQ(s.face_size(), (engine::Vec2{320, 92}));
    EXPECT_EQ(s.face_scale(), (engine::Vec3{1, 1, 0}));
    EXPECT_EQ(s.status(), "unlocked");
    EXPECT_FALSE(s.menu.active("UI/Select/Price"));
    EXPECT_EQ(s.menu.object("UI/Coins").get_component<engine::Text>()->text, "300");
    EXPECT_TRUE(s.menu.object("Row/Car6").compare_tag("bought"));
    EXPECT_EQ(GameManager::Car_Index, 0) << "the purchase does not select";

    // The race choice leaves through the menu controller's change from car selection to rivals, so
    // its starting screen is opened first. That change takes 4 s, hence the 4.1 s run below.
    s.menu.object("Main/CarSelect").set_active(true);
    s.row->Select_Car();
    EXPECT_EQ(GameManager::Car_Index, 6);
    s.menu.run(4.1);
    EXPECT_TRUE(s.menu.active("Main/Rivals"));
    EXPECT_EQ(s.menu.prefs->get_int(keys::CoinsGame, 0), 300);
}

// The test is "at least the price": one coin short shows the notice for 2 s instead.
TEST(CarSelection, ExactlyThePriceOpensTheBuyPanelOneCoinShortTheNotice) {
    struct Case {
        int coins;
        bool buy_panel, notice;
    };
    // Car 5 costs 450, so these two amounts lie on either side of the comparison.
    for (const Case c : {Case{450, true, false}, Case{449, false, true}}) {
        SCOPED_TRACE(c.coins);
        Showroom s(1, c.coins);
        s.step_to(5);
        s.row->Select_Car();
        EXPECT_EQ(s.menu.active("UI/Buy"), c.buy_panel);
        EXPECT_EQ(s.menu.active("UI/NoCoins"), c.notice);
        // The notice is still up at 1.9 s and gone at 2.1 s. Neither path may touch the coins, as
        // opening the panel is not yet a purchase.
        s.menu.run(1.9);
        EXPECT_EQ(s.menu.active("UI/NoCoins"), c.notice);
        s.menu.run(0.2);
        EXPECT_FALSE(s.menu.active("UI/NoCoins"));
        EXPECT_EQ(s.menu.prefs->get_int(keys::CoinsGame, 0), c.coins);
    }
}

TEST(CarSelection, NoClosesTheBuyPanelAndBuysNothing) {
    Showroom s(1, 800);
    s.step_to(3);
    s.row->Select_Car();
    s.row->noDontBuyFromCoin();
    EXPECT_FALSE(s.menu.active("UI/Buy"));
    EXPECT_TRUE(s.row->isLocked);
    EXPECT_FALSE(s.menu.prefs->has_key(keys::carSaved));
    // Yes pressed twice pays once.
    s.row->yesBuyCarFromCoins();
    // The 500 coins left would cover the price of 300 again, so it is not a lack of coins that
    // stops the second payment.
    s.row->yesBuyCarFromCoins();
    EXPECT_EQ(s.menu.prefs->get_int(keys::CoinsGame, 0), 500);
    EXPECT_EQ(s.menu.prefs->get_string(keys::carSaved, ""), "03");
}

// Bought with coins and later unlocked by progress: still drivable, nothing refunded.
TEST(CarSelection, ACarBoughtAndUnlockedStaysDrivable) {
    // Car 3 is both within the four unlocked cars and in the bought list. Its price of 300 is more
    // than the 100 coins held, so the unchanged coins and the closed buy panel show that selecting
    // it takes no purchase path.
    Showroom s(4, 100, "03");
    EXPECT_EQ(s.row->CurretIndex, 3);
    EXPECT_TRUE(s.menu.object("Row/Car3").compare_tag("bought"));
    EXPECT_FALSE(s.row->isLocked);
    s.row->Select_Car();
    EXPECT_EQ(GameManager::Car_Index, 3);
    EXPECT_EQ(s.menu.prefs->get_int(keys::CoinsGame, 0), 100);
    EXPECT_FALSE(s.menu.active("UI/Buy"));
}

// A damaged "carSaved" marks the cars it can read and no others.
TEST(CarSelection, ABadCharacterInTheBoughtCarsIsSkipped) {
    // The "x" and "-" are not digits, and 9 is a digit but lies beyond the eight cars, which
    // leaves 0 and 5.
    Showroom s(1, 0, "0x5-9");
    for (int car = 0; car < car_count; ++car)
        EXPECT_EQ(s.menu.object("Row/Car" + std::to_string(car)).compare_tag("bought"), car == 0 || car == 5) << car;
    s.step_to(5);
    EXPECT_FALSE(s.row->isLocked);
}

TEST(CarSelection, StartLerpRunsTheBarsAgain) {
    Showroom s(1);
    // Lets the opening fill finish first, so a low bar afterwards can only come from the restart.
    s.menu.run(1.1);
    s.row->StartLerp();
    s.menu.frame();
    // Car 0 has no car before it, so its bar restarts from zero: one 0.02 s frame of a 1 s fill
    // towards 0.1 gives 0.002.
    EXPECT_NEAR(s.top_speed_bar(), 0.1f * 0.02f, 1e-4f);
}

}  // namespace

namespace {

TEST(CarSelection, ASceneLackingAWiredPartFailsToLoadNamingIt) {
    // Each part carries one comma with it, the trailing one or, for the last field of the
    // component, the leading one, so the scene stays valid JSON and the load fails for the missing
    // field alone.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"totalCoins", R"("totalCoins": "UI/Coins",)"}, {"dontHaveEnoughCoins", R"(, "dontHaveEnoughCoins": "UI/NoCoins")"}};
    for (const auto& [name, part] : cases) {
        test::MenuWorld menu;
        const std::string error = menu.menu_load_error_without(test::menu_controller_nodes() + showroom_nodes(), part);
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

}  // namespace
