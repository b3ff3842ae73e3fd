/*
 * Runs the main menu controller, the language manager and the exit prompt in a headless scene and
 * checks screens, tracked events, ads, opened pages and scene loads against the clock. Each test
 * loads the menu nodes, calls a handler as a button would and steps frames to just before and just
 * after the moment something should happen. Language, current level, chosen opponent and rate
 * counter are statics that outlive a scene; MenuWorld resets them, so a test that needs other
 * values sets them after building the world.
 */
#include "game/frontend/main_menu_controller.h"

#include "game/frontend/select_opponent.h"
#include "game/progress/pref_keys.h"
#include "game/race/game_manager.h"
#include "game/services/exit_prompt.h"
#include "sdk/tween/panel_tween.h"
#include "tests/game/frontend/menu_world.h"
#include "tests/support/error_log.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using game::GameManager;
using game::MainMenuController;
using Lines = std::vector<std::string>;

// Holds one fresh world per test. The scene is not loaded by the fixture itself, so that a test
// can change services or add controller fields before calling load().
class MainMenuTest : public ::testing::Test {
protected:
    // The extra text goes inside the controller's own fields and so must begin with a comma. A
    // failed assertion in here ends only this helper; the calling test carries on.
    void load(bool with_ads = true, const std::string& extra = "") {
        menu.load_menu(test::menu_controller_nodes(extra) + (with_ads ? std::string(test::ads_node) : ""));
        controller = MainMenuController::MMC.get();
        ASSERT_NE(controller, nullptr);
    }
    bool covered() { return menu.object("Fade").get_component<sdk::PanelTween>()->is_open(); }

    test::MenuWorld menu;
    MainMenuController* controller = nullptr;
};

TEST_F(MainMenuTest, ASceneLackingAWiredScreenFailsToLoadNamingIt) {
    // The trailing comma is part of each removed piece, which keeps the rest valid JSON, so the
    // error is about the wiring and not about syntax.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"FadePanel", R"("FadePanel": "Fade",)"}, {"mainCamera", R"("mainCamera": "Camera",)"},
        {"loading", R"("loading": "Main/Loading",)"}};
    for (const auto& [name, part] : cases) {
        const std::string error = menu.menu_load_error_without(test::menu_controller_nodes(), part);
        EXPECT_NE(error.find(name), std::string::npos) << error;
    }
}

TEST_F(MainMenuTest, TheControllerIsTheMenuControllerOnceActive) {
    load();
    EXPECT_EQ(MainMenuController::MMC.get(), menu.object("Main").get_component<MainMenuController>());
}

// ---- The screen changes ---------------------------------------------------------------------

struct Transition {
    // Becomes part of the generated test's name, so it must be unique and hold only letters and
    // digits.
    std::string name;
    // The camera counts as a screen here: the test switches it off first, so a change that starts
    // with it on has to list it.
    std::vector<std::string> shown_before;  // screens active when it starts
    std::function<void(MainMenuController&)> start;
    // Counted from the call; the test looks 0.1 s before and one frame after it.
    double seconds;                         // until the last screen switch
    std::vector<std::string> shown, hidden;  // at the end
    Lines tracked;
    // Times are in seconds from the start of the change. The placement is whatever follows the
    // first space.
    std::vector<std::pair<std::string, double>> ads;  // "operation placement" and its time
};

// The two forward changes pass through the loading screen and show an interstitial on the way,
// taking 7 s and 4 s; the two ways back take 1 s and show no ad.
std::vector<Transition> transitions() {
    return {
        {"MainMenuToCarSelection", {"Main/Menu"}, [](MainMenuController& c) { c.MainMenu_To_CarSelection(); }, 7,
         {"Main/CarSelect", "Showroom"}, {"Main/Menu", "Main/Loading"},
         {"MainMenuEvents ButtonClick Play"}, {{"interstitial MidScene1", 4}}},
        {"CarSelectionToMainMenu", {"Main/CarSelect", "Showroom"}, [](MainMenuController& c) { c.CarSelectPanel_To_MainMenu(); }, 1,
         {"Main/Menu"}, {"Main/CarSelect", "Showroom"},
         {"LevelDesignEvents ButtonClick Back_CarSelection"}, {}},
        {"CarSelectionToRivals", {"Main/CarSelect", "Showroom", "Camera"}, [](MainMenuController& c) { c.CarSelectPanel_To_TrackSelection(); }, 4,
         {"Main/Rivals", "RivalStage"}, {"Main/CarSelect", "Showroom", "Main/Loading", "Camera"},
         {"LevelDesignEvents ButtonClick CarSelect"}, {{"interstitial SelectionScene", 1}}},
        {"RivalsToCarSelection", {"Main/Rivals", "RivalStage"}, [](MainMenuController& c) { c.TrackSelection_To_CarSelectPanel(); }, 1,
         {"Main/CarSelect", "Showroom", "Camera"}, {"Main/Rivals", "RivalStage"},
         {"LevelDesignEvents ButtonClick Back_LevelSelection"}, {}},
    };
}

// The flag in the pair says whether the scene has an ad manager.
class TransitionTest : public ::testing::TestWithParam<std::tuple<Transition, bool>> {};

// Each change ends uncovered on its screens at its time; without an ad manager the same
// changes take the same time and show no ad.
TEST_P(TransitionTest, SwitchesItsScreensAtItsTimeWithItsEventsAndAds) {
    const auto& [t, with_ads] = GetParam();
    test::MenuWorld menu;
    menu.load_menu(test::menu_controller_nodes() + (with_ads ? std::string(test::ads_node) : ""));
    menu.frame();
    // The camera is active in the scene nodes. Switching it off makes the return from the rivals
    // prove that it turns the camera on again.
    menu.object("Camera").set_active(false);
    for (const std::string& path : t.shown_before) menu.object(path).set_active(true);
    auto* fade = menu.object("Fade").get_component<sdk::PanelTween>();
    const double start = menu.world.time().real;

    t.start(*MainMenuController::MMC);
    // For the 7 s change this stops at 6.9 s, and the 0.12 s run below goes on to 7.02 s, one
    // frame past the switch.
    menu.run(t.seconds - 0.1);
    EXPECT_FALSE(menu.active(t.shown.front())) << "too early";
    EXPECT_TRUE(fade->is_open()) << "covered just before the last switch";
    menu.run(0.12);
    for (const std::string& path : t.shown) EXPECT_TRUE(menu.active(path)) << path;
    for (const std::string& path : t.hidden) EXPECT_FALSE(menu.active(path)) << path;
    EXPECT_FALSE(fade->is_open()) << "uncovered at the end";
    // Two further seconds give a repeated or late event or ad the chance to appear before the
    // lists are compared whole.
    menu.run(2);
    EXPECT_EQ(menu.tracked(), t.tracked);

    Lines expected_ads;
    if (with_ads)
        for (const auto& [ad, at] : t.ads) {
            expected_ads.push_back(ad);
            const auto space = ad.find(' ');
            // The tolerance is one 0.02 s frame plus a little for rounding, because an ad can only
            // be requested on a frame.
            EXPECT_NEAR(menu.ad_network.time_of(ad.substr(space + 1)) - start, at, 0.021) << ad;
        }
    EXPECT_EQ(menu.ads(), expected_ads);
}

// Four changes, each with and without the ad manager, make eight tests.
INSTANTIATE_TEST_SUITE_P(Menu, TransitionTest,
                         ::testing::Combine(::testing::ValuesIn(transitions()), ::testing::Bool()),
                         [](const auto& p) {
                             // Gives names such as "MainMenuToCarSelectionWithAds".
                             return std::get<0>(p.param).name + (std::get<1>(p.param) ? "WithAds" : "WithoutAds");
                         });

// The items play their animations one after another, each after its own delay.
TEST_F(MainMenuTest, ThePlayPathStaggersTheMenuItemsByTheirDelays) {
    load();
    menu.object("Main/Menu").set_active(true);
    menu.frame();
    controller->MainMenu_To_CarSelection();
    // Play has a delay of 0 and Exit one of 0.5 s, and both start open. At 0.1 s only Play has
    // closed; the next run reaches 0.6 s, past Exit's delay.
    menu.run(0.1);
    EXPECT_FALSE(menu.object("Main/Menu/Play").get_component<sdk::PanelTween>()->is_open());
    EXPECT_TRUE(menu.object("Main/Menu/Exit").get_component<sdk::PanelTween>()->is_open());
    menu.run(0.5);
    EXPECT_FALSE(menu.object("Main/Menu/Exit").get_component<sdk::PanelTween>()->is_open());
}

// Rival position 0 is level 1: recorded, the opponent index, and the scene "1" 5 s after the press.
TEST(MainMenu, PlayOnARivalLoadsItsLevelFiveSecondsLater) {
    struct Case {
        int level;
        int rate_counter_before;
    };
    // The second case starts the counter at 2 to show that a press adds one to it, giving 3, and
    // does not simply set it to 1.
    for (const Case c : {Case{1, 0}, Case{3, 2}}) {
        test::MenuWorld menu;
        menu.load_menu(test::menu_controller_nodes() + std::string(test::ads_node));
        menu.frame();
        GameManager::RatePopUpCounter = c.rate_counter_before;
        menu.object("Main/Rivals").set_active(true);
        auto* play = menu.object("Main/Rivals/Play").get_component<game::selectOpponent>();
        // Stands in for scrolling to a rival: `current` holds the level number itself, which is
        // also used as the opponent index and the scene name.
        play->current = c.level;
        const double start = menu.world.time().real;
        play->PlaySelectedOpponent();
        EXPECT_EQ(MainMenuController::currentLevel, c.level);
        EXPECT_EQ(GameManager::Enemy_Index, c.level);
        EXPECT_EQ(GameManager::RatePopUpCounter, c.rate_counter_before + 1);
        EXPECT_EQ(menu.tracked(), Lines{"LevelDesignEvents ButtonClick LevelSelection"});

        // 4.9 s in, the loading screen is up and the menu is still the active scene; the 0.2 s
        // below carries the clock over the 5 s mark.
        menu.run(4.9);
        EXPECT_EQ(menu.scenes.active_name(), "Menu");
        EXPECT_TRUE(menu.active("Main/Loading"));
        EXPECT_FALSE(menu.active("Main/Rivals"));
        EXPECT_EQ(menu.ads(), Lines{"interstitial Gameplay"});
        // The request comes on the frame after the 3 s wait, at about 3.02 s.
        EXPECT_NEAR(menu.ad_network.time_of("Gameplay") - start, 3 + menu.dt, 0.021);
        menu.run(0.2);
        EXPECT_EQ(menu.scenes.active_name(), std::to_string(c.level));
    }
}

TEST(MainMenu, TheTutorialLoadsSceneTenWhateverIsUnlocked) {
    // One and seven unlocked levels must both lead to scene "10", so the target cannot be taken
    // from progress.
    for (const int unlocked : {1, 7}) {
        test::MenuWorld menu;
        menu.prefs->set_int(game::keys::LevelsUnlocked, unlocked);
        menu.prefs->set_int(game::keys::Tutorial_, 1);
        menu.load_menu(test::menu_controller_nodes());
        menu.frame();
        MainMenuController::MMC->Tutorial();
        EXPECT_EQ(GameManager::RatePopUpCounter, 1);
        EXPECT_TRUE(menu.active("Main/Loading"));
        // Five frames are enough: unlike a rival's level, the tutorial has no five-second wait.
        menu.run(0.1);
        EXPECT_EQ(menu.scenes.active_name(), "10");
    }
}

TEST_F(MainMenuTest, OpenThisLevelLoadsItsBuildIndexAtOnce) {
    load();
    // The index comes from the scene's "openThisLEvel" field. Counting from 0 the list runs Boot,
    // Menu, "1", "2", which puts "2" at index 3.
    controller->OpenTHisLevelForecefully();  // build index 3 is level "2"
    menu.frame();
    EXPECT_EQ(menu.scenes.active_name(), "2");
}

// ---- Entry, ads and pages -------------------------------------------------------------------

TEST(MainMenu, StartCopiesTheUnlockedLevelsAndSetsTheScreen) {
    // Zero means the key is left absent, and the controller must then fall back to one unlocked
    // level.
    for (const int stored : {0, 4}) {
        test::MenuWorld menu;
        if (stored) menu.prefs->set_int(game::keys::LevelsUnlocked, stored);
        menu.load_menu(test::menu_controller_nodes());
        MainMenuController::MMC->Start_MainMenu();
        EXPECT_EQ(MainMenuController::MMC->LevelsUnlocked, stored ? stored : 1);
        EXPECT_EQ(menu.world.screen().width, 1024);
        EXPECT_EQ(menu.world.screen().height, 576);
        EXPECT_TRUE(menu.world.screen().fullscreen);
    }
}

TEST_F(MainMenuTest, TheMainMenuBannerComesOneFrameLater) {
    load();
    menu.frame();
    controller->CallMainMenuAd();
    // The call itself asks for nothing yet; the request goes out during the next frame.
    EXPECT_EQ(menu.ads(), Lines{});
    menu.frame();
    EXPECT_EQ(menu.ads(), Lines{"banner MainMenu"});
}

TEST_F(MainMenuTest, PagesOpenTheDeploymentsAddressesAndReport) {
    load();
    controller->Rate();
    controller->More();
    controller->PrivacyPolicy();
    EXPECT_EQ(menu.pages.opened, (Lines{menu.deployment.rate_page, menu.deployment.developer_page,
                                        menu.deployment.privacy_page}));
    // Three pages were opened but only two events are expected, as the privacy page is not
    // tracked.
    EXPECT_EQ(menu.tracked(), (Lines{"MainMenuEvents ButtonClick RateUs", "MainMenuEvents ButtonClick MoreApps"}));
}

TEST_F(MainMenuTest, ALinkSetInTheSceneStays) {
    // A link given in the scene takes precedence over the deployment's own privacy page.
    load(true, R"(, "Privacy_Link": "https://scene.example/privacy")");
    controller->PrivacyPolicy();
    EXPECT_EQ(menu.pages.opened, Lines{"https://scene.example/privacy"});
}

TEST_F(MainMenuTest, WithoutThePageServiceNothingOpensAndTheEventStillGoes) {
    // Cleared before the load, so the controller runs its whole life without the service.
    menu.world.set_service<engine::ExternalPages>(nullptr);
    load();
    controller->Rate();
    EXPECT_EQ(menu.tracked(), Lines{"MainMenuEvents ButtonClick RateUs"});
}

TEST_F(MainMenuTest, ExitWithoutAnExitPromptInTheSceneSaysSo) {
    load();
    test::ErrorLog errors;
    controller->ExitFromMain();
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("exit prompt"), std::string::npos);
}

// ---- Language -------------------------------------------------------------------------------

TEST_F(MainMenuTest, TheArabicButtonSwitchesTheMenuAfterATenthOfASecond) {
    load();
    menu.frame();
    menu.object("Main/Settings").set_active(true);
    // The id changes at once, but the sprites and screens follow later, which is what the two runs
    // below separate.
    controller->get_Language_Id(1);
    EXPECT_EQ(MainMenuController::language_id, 1);
    // Five frames in, the English title and the settings screen must still be there. After two
    // more, at 0.14 s, the sprites are Arabic and the menu has replaced the settings.
    menu.run(0.1);
    EXPECT_EQ(menu.object("Main/Menu/Title").get_component<engine::Image>()->sprite, "title");
    EXPECT_TRUE(menu.active("Main/Settings"));
    menu.run(0.04);
    EXPECT_EQ(menu.object("Main/Menu/Title").get_component<engine::Image>()->sprite, "title.ar");
    EXPECT_EQ(menu.object("Main/Settings/Title").get_component<engine::Image>()->sprite, "settings.ar");
    EXPECT_TRUE(menu.active("Main/Menu"));
    EXPECT_FALSE(menu.active("Main/Settings"));
}

TEST_F(MainMenuTest, ALanguageOtherThanArabicShowsEnglish) {
    load();
    // Arabic comes first so that id 2 has something to undo: the title must go back to the English
    // sprite, not merely stay as it was.
    for (const int id : {1, 2}) {
        MainMenuController::language_id = id;
        controller->SelectedLanguage();
        EXPECT_EQ(menu.object("Main/Menu/Title").get_component<engine::Image>()->sprite, id == 1 ? "title.ar" : "title");
    }
}

TEST_F(MainMenuTest, ASpriteListShorterThanTheImagesLeavesTheRestAndSaysSo) {
    // The nodes already hold an "Arabic_images" list, and the test depends on this later one being
    // used. It leaves one sprite for two images: the title is switched, and the missing second
    // sprite gives a single error line.
    load(true, R"(, "Arabic_images": ["title.ar"])");
    MainMenuController::language_id = 1;
    test::ErrorLog errors;
    controller->SelectedLanguage();
    EXPECT_EQ(menu.object("Main/Menu/Title").get_component<engine::Image>()->sprite, "title.ar");
    EXPECT_EQ(errors.lines.size(), 1u);
}

}  // namespace

namespace {

// Each creation of the manager selects English and hides its panel, first in the process or not.
TEST(LanguageManager, EveryCreationSelectsEnglishAndHidesThePanel) {
    struct Case {
        bool showpanel;
        int language_before;
    };
    // The first case is the state of a new process; the second is a later load, with the panel
    // flag already cleared and Arabic selected.
    for (const Case c : {Case{true, 0}, Case{false, 1}}) {
        test::MenuWorld menu;
        // Set between building the world, which resets these statics, and loading the menu, which
        // creates the manager that overwrites them.
        game::LanguageManager::showpanel = c.showpanel;
        MainMenuController::language_id = c.language_before;
        menu.load_menu(test::menu_controller_nodes());
        EXPECT_EQ(MainMenuController::language_id, 0);
        EXPECT_FALSE(game::LanguageManager::showpanel);
        EXPECT_EQ(menu.object("Main/Menu/Title").get_component<engine::Image>()->sprite, "title");
        // The nodes start the other way round, with the splash inactive and the panel active, so
        // both checks show a change made by the manager.
        EXPECT_TRUE(menu.active("Main/Splash"));
        EXPECT_FALSE(menu.active("Main/LanguagePanel"));
    }
}

TEST(LanguageManager, ThePanelSelectsALanguage) {
    test::MenuWorld menu;
    menu.load_menu(test::menu_controller_nodes());
    // Loading has already hidden the panel and shown the splash, so both are turned back here to
    // make the selection do the switching.
    menu.object("Main/LanguagePanel").set_active(true);
    menu.object("Main/Splash").set_active(false);
    menu.object("Main").get_component<game::LanguageManager>()->LanguageSelect(1);
    EXPECT_EQ(MainMenuController::language_id, 1);
    EXPECT_EQ(menu.object("Main/Settings/Title").get_component<engine::Image>()->sprite, "settings.ar");
    EXPECT_TRUE(menu.active("Main/Splash"));
    EXPECT_FALSE(menu.active("Main/LanguagePanel"));
}

}  // namespace

namespace {

// The menu finds the exit prompt by its class's registered name and opens it.
TEST(MainMenu, ExitHandsOverToTheScenesExitPrompt) {
    test::MenuWorld menu;
    menu.load_menu(test::menu_controller_nodes());
    // The prompt is built by hand after the menu has loaded, so the controller has to look it up
    // when exit is pressed.
    engine::GameObject& root = menu.world.create("Prompt");
    engine::GameObject& panel = menu.world.create("Panel", &root);
    // Starts hidden, so that finding it active afterwards shows the prompt opened it.
    panel.set_active(false);
    panel.add_component<sdk::PanelTween>();
    auto& prompt = root.add_component<game::ExitPrompt>();
    prompt.ExitPanel = &panel;
    MainMenuController::MMC->ExitFromMain();
    EXPECT_TRUE(prompt.exitcall);
    EXPECT_TRUE(panel.active_self());
    menu.world.time().scale = 1;
}

}  // namespace
