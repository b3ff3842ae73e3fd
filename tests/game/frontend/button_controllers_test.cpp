/*
 * Builds a small menu scene from JSON, calls the button handlers directly and runs menu time
 * forward to check what a press leads to. `nodes` writes the scene, and `Controllers` loads it and
 * lets one frame pass for the tests that press buttons. These then look at which objects are
 * active, which tweens are open, which scene is loaded or which pages were opened. Delays are
 * pinned by stopping just before the expected moment and again just after it. The pop-up counter,
 * the declined flag and the current level are static, so tests that need certain values set them
 * after the scene is built.
 */
#include "game/frontend/button_controllers.h"

#include "game/progress/pref_keys.h"
#include "game/race/game_manager.h"
#include "sdk/tween/panel_tween.h"
#include "tests/game/frontend/menu_world.h"
#include "tests/support/error_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using game::ButtonControllers;
using game::GameManager;
namespace keys = game::keys;
using Lines = std::vector<std::string>;

// The link is spliced into the JSON as it stands, so it must hold no quote or backslash.
// Components name their objects by path; only Main starts active among the screens, and its
// buttons start open, so a press has something to close.
std::string nodes(const std::string& rate_link = "com.example.drag") {
    return R"(
  { "name": "BC", "components": [ { "type": "ButtonControllers", "Loading_1": "BC/L1", "Loading_2": "BC/L2",
      "MainMenuPanel": "BC/Main", "TrackSelectPanel": "BC/Track", "CarSelectPanel": "BC/CarSelect", "Cars": "Garage",
      "RatePanel": "BC/Rate", "RatePopUp": "BC/Rate/PopUp", "MenuButtons": "BC/Main/Buttons", "FadeObject": "BC/Fade",
      "Rate_Link": ")" + rate_link + R"(" } ],
    "children": [
      { "name": "L1", "active": false }, { "name": "L2", "active": false },
      { "name": "Main", "children": [ { "name": "Buttons", "components": [ { "type": "PanelTween", "openness": 1 } ] } ] },
      { "name": "Track", "active": false }, { "name": "CarSelect", "active": false },
      { "name": "Rate", "active": false, "children": [ { "name": "PopUp", "components": [ { "type": "PanelTween" } ] } ] },
      { "name": "Fade", "components": [ { "type": "PanelTween", "duration": 0.5 } ] } ] },
  { "name": "Garage", "active": false })";
}

class Controllers {
public:
    explicit Controllers(const std::string& rate_link = "com.example.drag") {
        menu.load_menu(nodes(rate_link));
        bc = menu.object("BC").get_component<ButtonControllers>();
        menu.frame();
    }
    // Needs a path whose object has a PanelTween. The answer changes as soon as closing starts,
    // not when the animation ends.
    bool open(const std::string& path) { return menu.object(path).get_component<sdk::PanelTween>()->is_open(); }
    test::MenuWorld menu;
    ButtonControllers* bc = nullptr;
};

TEST(ButtonControllers, ASceneLackingItsFadeFailsToLoadNamingIt) {
    test::MenuWorld menu;
    const std::string error = menu.menu_load_error_without(nodes(), R"("FadeObject": "BC/Fade",)");
    EXPECT_NE(error.find("FadeObject"), std::string::npos) << error;
}

struct Transition {
    std::string name;
    std::vector<std::string> shown_before;
    std::function<void(ButtonControllers&)> start;
    double seconds;
    // `shown` must hold at least one path, and its first must not be visible before the change,
    // since it tells that nothing has landed early.
    std::vector<std::string> shown, hidden;
};

// Each change lands on its screens at its time, uncovered.
TEST(ButtonControllers, TheScreenChangesLandAtTheirTimes) {
    const std::vector<Transition> cases = {
        {"CarToMain", {"BC/CarSelect", "Garage"}, [](ButtonControllers& b) { b.CarSelectPanel_To_MainMenu(); }, 1,
         {"BC/Main"}, {"BC/CarSelect", "Garage"}},
        {"CarToTrack", {"BC/CarSelect", "Garage"}, [](ButtonControllers& b) { b.CarSelectPanel_To_TrackSelection(); }, 7,
         {"BC/Track"}, {"BC/CarSelect", "Garage", "BC/L2"}},
        {"TrackToCar", {"BC/Track"}, [](ButtonControllers& b) { b.TrackSelection_To_CarSelectPanel(); }, 1,
         {"BC/CarSelect", "Garage"}, {"BC/Track"}},
    };
    for (const Transition& t : cases) {
        SCOPED_TRACE(t.name);
        Controllers c;
        // Main starts active in the scene; left so, its appearance couldn't be seen.
        c.menu.object("BC/Main").set_active(false);
        for (const auto& path : t.shown_before) c.menu.object(path).set_active(true);
        t.start(*c.bc);
        // Stops 0.1 s short and then goes 0.02 s past: for 7 s, nothing may have landed at 6.9 and
        // everything must have by 7.02, with the fade open before and closed after.
        c.menu.run(t.seconds - 0.1);
        EXPECT_FALSE(c.menu.active(t.shown.front()));
        EXPECT_TRUE(c.open("BC/Fade"));
        c.menu.run(0.12);
        for (const auto& path : t.shown) EXPECT_TRUE(c.menu.active(path)) << path;
        for (const auto& path : t.hidden) EXPECT_FALSE(c.menu.active(path)) << path;
        EXPECT_FALSE(c.open("BC/Fade"));
        EXPECT_EQ(c.menu.ads(), Lines{});
        EXPECT_EQ(c.menu.tracked(), Lines{});
    }
}

// Until the tutorial is finished the play button leads into the first race, 7 s after the press.
TEST(ButtonControllers, PlayOpensTheShowroomOnlyOnceTheTutorialIsDone) {
    for (const int tutorial : {0, 1}) {
        SCOPED_TRACE(tutorial);
        Controllers c;
        c.menu.prefs->set_int(keys::Tutorial_, tutorial);
        c.bc->MainMenu_To_CarSelection();
        EXPECT_FALSE(c.open("BC/Main/Buttons"));
        c.menu.run(6.9);
        EXPECT_TRUE(c.menu.active("BC/L1"));
        // The counter goes up with the start of the race, not with the press: still 0 at 6.9 s.
        EXPECT_EQ(GameManager::RatePopUpCounter, 0);
        c.menu.run(0.2);
        EXPECT_EQ(GameManager::RatePopUpCounter, tutorial ? 0 : 1);
        EXPECT_EQ(c.menu.scenes.active_name(), tutorial ? "Menu" : ButtonControllers::first_race_scene);
        if (tutorial) {
            // The showroom lands later than the race would: the check above is at 7.1 s, still in
            // the menu, and this one at 8.1 s.
            c.menu.run(1);
            EXPECT_TRUE(c.menu.active("BC/CarSelect"));
            EXPECT_TRUE(c.menu.active("Garage"));
            EXPECT_FALSE(c.menu.active("BC/L1"));
            EXPECT_FALSE(c.open("BC/Fade"));
        }
    }
}

// Into the race by build index 6 s after the press; the rival selection's level stays.
TEST(ButtonControllers, PlayLoadsTheLevelByBuildIndex) {
    Controllers c;
    // Level 2 leads to the scene named 3, and the 4 passed below is the rival, kept in
    // `Enemy_Index`; neither may overwrite the other.
    game::MainMenuController::currentLevel = 2;
    c.menu.object("BC/Track").set_active(true);
    c.bc->TrackSelection_To_GamePlay(4);
    EXPECT_EQ(GameManager::RatePopUpCounter, 1);
    c.menu.run(5.9);
    EXPECT_EQ(GameManager::Enemy_Index, 4);
    EXPECT_TRUE(c.menu.active("BC/L2"));
    EXPECT_EQ(c.menu.scenes.active_name(), "Menu");
    c.menu.run(0.2);
    EXPECT_EQ(c.menu.scenes.active_name(), "3");
    EXPECT_EQ(game::MainMenuController::currentLevel, 2);
}

// The pop-up comes at exactly the third level start, unless declined in this run or rated.
TEST(ButtonControllers, TheRatePopUpComesAtTheThirdLevelStart) {
    struct Case {
        int counter;
        bool declined;
        int rate_clicked;
        bool shown;
        int counter_after;
    };
    // A counter of 3 goes back to 0 when the pop-up shows and also when the player has already
    // rated, but a declined one keeps its 3.
    const std::vector<Case> cases = {
        {3, false, 0, true, 0}, {2, false, 0, false, 2}, {4, false, 0, false, 4}, {3, true, 0, false, 3}, {3, false, 1, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.counter) + " " + std::to_string(k.declined) + " " + std::to_string(k.rate_clicked));
        Controllers c;
        GameManager::RatePopUpCounter = k.counter;
        GameManager::DontShowPop = k.declined;
        if (k.rate_clicked) c.menu.prefs->set_int(keys::RateClicked, k.rate_clicked);
        c.bc->Rate_Pop_Checker();
        EXPECT_EQ(c.menu.active("BC/Rate"), k.shown);
        EXPECT_EQ(c.open("BC/Rate/PopUp"), k.shown);
        EXPECT_EQ(GameManager::RatePopUpCounter, k.counter_after);
    }
}

TEST(ButtonControllers, ClosingThePopUpHidesThePanelAfterItsAnimation) {
    for (const bool not_now : {false, true}) {
        Controllers c;
        GameManager::RatePopUpCounter = 3;
        c.bc->Rate_Pop_Checker();
        if (not_now)
            c.bc->RatePanel_NotNow();
        else
            c.bc->RatePanel_Close();
        EXPECT_FALSE(c.open("BC/Rate/PopUp"));
        // Both ways out leave the panel active while the pop-up closes: still there at 0.7 s, gone
        // by 0.8 s. Only NotNow sets the declined flag.
        c.menu.run(0.7);
        EXPECT_TRUE(c.menu.active("BC/Rate"));
        c.menu.run(0.1);
        EXPECT_FALSE(c.menu.active("BC/Rate"));
        EXPECT_EQ(GameManager::DontShowPop, not_now);
    }
}

TEST(ButtonControllers, RatingRemembersItAndOpensTheStorePage) {
    const std::string page = "https://play.example.com/store/apps/details?id=com.example.drag";
    Controllers c;
    GameManager::RatePopUpCounter = 3;
    c.bc->Rate_Pop_Checker();
    // Hides the panel at once, without the closing delay, and opens the store page; Rateus below
    // opens the same page again, hence two equal entries.
    c.bc->_RatePanelRate();
    EXPECT_FALSE(c.menu.active("BC/Rate"));
    EXPECT_EQ(c.menu.prefs->get_int(keys::RateClicked, 0), 1);
    c.bc->Rateus();
    c.bc->Policy_Btn();
    c.bc->Moregames();
    EXPECT_EQ(c.menu.pages.opened, (Lines{page, page, c.menu.deployment.privacy_page, c.menu.deployment.developer_page}));
}

// The store id goes into an address: anything but a package name is refused.
TEST(ButtonControllers, AStoreIdThatIsNoPackageNameOpensNothing) {
    for (const std::string bad : {"", "com.x&ref=evil", "../x", "a b"}) {
        Controllers c(bad);
        // Made after the scene is loaded, so it counts only what the press reports.
        test::ErrorLog errors;
        c.bc->Rateus();
        EXPECT_EQ(c.menu.pages.opened, Lines{}) << bad;
        EXPECT_EQ(errors.lines.size(), 1u) << bad;
    }
}

}  // namespace
