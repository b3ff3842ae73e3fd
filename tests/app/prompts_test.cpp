// The rate-us popup and the exit prompt in the real game: one of each for the whole process,
// the popup's counter and its buttons, and the exit prompt over a race.

#include "tests/app/headless_game.h"

#include "game/race/car_inputs_custom.h"
#include "vehicle/drivetrain/gearbox.h"
#include "game/services/exit_prompt.h"
#include "game/services/sc_manager.h"

#include <gmock/gmock.h>

namespace {

using game::ExitPrompt;
using game::SC_Manager;
using ::testing::ElementsAre;

class Prompts : public test_support::HeadlessGame {
protected:
    template <class T>
    int live_count() const {
        return int(runtime->world.find_all<T>(true).size());
    }
    int count(const std::string& event) const {
        const auto all = events({"tracked", "custom", "ads"});
        return int(std::count(all.begin(), all.end(), event));
    }
    // The first visit of the menu, up to its main menu.
    void open_menu() { run("load Menu\nframes 1\nuntil active @MainMenuController.MMPanel timeout 6\nwait 1.5"); }
};

TEST_F(Prompts, OneOfEachAcrossMenuLoadsAndTheyKeepWorking) {
    start_in_menu();
    open_menu();
    SC_Manager* rate = SC_Manager::SC_Instance.get();
    ExitPrompt* prompt = ExitPrompt::instanc ? ExitPrompt::instanc->get_component<ExitPrompt>() : nullptr;
    ASSERT_TRUE(rate && prompt);
    EXPECT_TRUE(runtime->world.kept_alive(rate->game_object()));
    EXPECT_TRUE(runtime->world.kept_alive(prompt->game_object()));
    // The copies of the second load are gone by the end of the first frame they run in.
    run("load Menu\nframes 2");
    EXPECT_EQ(live_count<SC_Manager>(), 1);
    EXPECT_EQ(live_count<ExitPrompt>(), 1);
    EXPECT_EQ(SC_Manager::SC_Instance.get(), rate);
    EXPECT_EQ(ExitPrompt::instanc.get(), &prompt->game_object());
    // ...and into a race and back.
    run("set GameManager.Enemy_Index 1\nload 1\nframes 2\nload Menu\nframes 2\n"
        "until active @MainMenuController.MMPanel timeout 3\nwait 1.5");
    EXPECT_EQ(live_count<SC_Manager>(), 1);
    EXPECT_EQ(live_count<ExitPrompt>(), 1);
    // The survivors work: Escape opens the prompt, the menu's exit button reaches the same one.
    // Each opening shows an interstitial over the prompt; the player closes it once it can be
    // closed, and the next one is loaded by the next opening.
    run("key Escape\nframes 2\nexpect active ExitPrompt/Panel\nexpect time.scale == 0\n"
        "wait 3.1\nclick HouseAds/Interstitial/Close\nexpect inactive HouseAds/Interstitial\n"
        "click handler:exit.exitclose\nframes 1\nexpect time.scale == 1\nwait 0.5\nexpect inactive ExitPrompt/Panel\n"
        "until @HouseAdLayer.interstitial_ready == true timeout 3\n"
        "click handler:MainMenuController.ExitFromMain\nframes 2\nexpect active ExitPrompt/Panel");
    EXPECT_TRUE(prompt->exitcall);
    EXPECT_EQ(count("ads show interstitial AppExit"), 2);
    rate->RateUsPanelEvent();
    EXPECT_EQ(runtime->prefs->get_int("PlayedLevelsCount", -1), 2);  // two menu openings after a race, and this
}

// The menu opening again (here: reloaded with the short start) asks the popup each time.
struct CounterCase {
    int levels_unlocked;
    int counter_before;  // "PlayedLevelsCount"; -1: never stored
    std::vector<int> counter_after_each;
    std::vector<bool> opened_by_each;
};

class RateUsCounter : public Prompts, public testing::WithParamInterface<CounterCase> {};

TEST_P(RateUsCounter, EachMenuOpening) {
    const CounterCase& c = GetParam();
    start_in_menu();
    open_menu();
    run("set pref.int.LevelsUnlocked " + std::to_string(c.levels_unlocked));
    if (c.counter_before >= 0) run("set pref.int.PlayedLevelsCount " + std::to_string(c.counter_before));
    ASSERT_EQ(runtime->prefs->get_int("PlayedLevelsCount", -1), c.counter_before);
    for (std::size_t call = 0; call < c.counter_after_each.size(); ++call) {
        SCOPED_TRACE("call " + std::to_string(call + 1));
        run("load Menu\nframes 2\nuntil active @MainMenuController.MMPanel timeout 3");
        EXPECT_EQ(runtime->prefs->get_int("PlayedLevelsCount", -1), c.counter_after_each[call]);
        const bool opened = runtime->world.find("RateUs/Root")->active_self();
        EXPECT_EQ(opened, c.opened_by_each[call]);
        if (!opened) continue;
        // Not now: both buttons dead while it closes, 1 s of real time, even with the game held.
        run("wait 0.5\nset time.scale 0\nclick handler:SC_Manager.RPU_NotNow\n"
            "expect @SC_Manager.RPU_RateButton.Button.interactable == false\n"
            "expect @SC_Manager.RPU_NotNowButton.Button.interactable == false\nwait 0.9\nexpect active RateUs/Root\n"
            "wait 0.2\nexpect inactive RateUs/Root\nexpect @SC_Manager.RPU_RateButton.Button.interactable == true\n"
            "expect @SC_Manager.RPU_NotNowButton.Button.interactable == true\nset time.scale 1");
    }
    EXPECT_TRUE(SC_Manager::ShowRateUs);
}

INSTANTIATE_TEST_SUITE_P(
    Prompts, RateUsCounter,
    testing::Values(CounterCase{3, 0, {1, 2, 3, 0, 1}, {false, false, false, true, false}},
                    CounterCase{3, -1, {1, 2, 3, 0}, {false, false, false, true}},
                    // Right after the first win: every opening asks, the counter stays.
                    CounterCase{2, 0, {0, 0, 0, 0}, {true, true, true, true}},
                    CounterCase{2, 2, {2, 2}, {true, true}},
                    CounterCase{1, 3, {0, 1}, {true, false}},
                    // A counter beyond its range (a damaged store) resets and asks.
                    CounterCase{10, 7, {0, 1}, {true, false}}));

// Asked again while it shows (two openings, no answer between), it stays open.
TEST_F(Prompts, RateUsAskedWhileOpenStaysOpen) {
    start_in_menu();
    open_menu();
    run("set pref.int.LevelsUnlocked 2\nload Menu\nframes 2\nuntil active RateUs/Root/Panel timeout 3\nwait 0.5\n"
        "load Menu\nframes 2\nuntil active @MainMenuController.MMPanel timeout 3\nwait 1\n"
        "expect active RateUs/Root/Panel\nexpect @SC_Manager.RPU_Panel.PanelTween.openness == 1");
}

TEST_F(Prompts, RateButtonOpensTheMenusRatePageAndStopsAsking) {
    start_in_menu();
    open_menu();
    run("set pref.int.LevelsUnlocked 2\nload Menu\nframes 2\nuntil active @MainMenuController.MMPanel timeout 3\n"
        "expect active RateUs/Root\nwait 0.5\nclick handler:SC_Manager.RPU_RateUS\n"
        "expect pref int isShowRateUs 0\nwait 1.1\nexpect inactive RateUs/Root");
    EXPECT_EQ(count("tracked MainMenuEvents/ButtonClick/RateUs"), 1);
    EXPECT_THAT(events({"page"}), ElementsAre("page " + runtime->deployment.rate_page));
    EXPECT_FALSE(SC_Manager::ShowRateUs);
    run("load Menu\nframes 2\nuntil active @MainMenuController.MMPanel timeout 3\nwait 0.5\nexpect inactive RateUs/Root");
}

// Escape twice in a race: one prompt, one interstitial, one event; "No" twice sets the time
// scale once; closing resumes a race that was paused before it opened.
TEST_F(Prompts, ExitPromptOverARace) {
    start_in_menu();
    open_menu();
    run("set GameManager.Enemy_Index 1\nload 1\nframes 1\nuntil GameManager.Update_Meter == true timeout 10\n"
        "key Escape\nframes 1\nkey Escape\nframes 3\nexpect active ExitPrompt/Panel\nexpect time.scale == 0\n"
        "expect @exit.exitcall == true");
    EXPECT_EQ(count("ads show interstitial AppExit"), 1);
    EXPECT_EQ(count("tracked LevelDesignEvents/ButtonClick/ExitGame"), 1);
    // The player closes the interstitial over the prompt once it can be closed.
    run("wait 3.1\nclick HouseAds/Interstitial/Close\nexpect inactive HouseAds/Interstitial\nexpect active ExitPrompt/Panel");
    // The race's keys stay under the prompt: no pause, no shift while it holds the game.
    const auto gear = [&] { return runtime->world.find_first<game::Car_Inputs_Custom>()->_GT->gear(); };
    const int before = gear();
    run("key P\nkey Right\nframes 3\nexpect inactive Canvas/Pause");
    EXPECT_EQ(gear(), before);
    run("click handler:exit.exitclose\nexpect time.scale == 1\nexpect @exit.closepanel == true\n"
        "set time.scale 0.5\nclick handler:exit.exitclose\nexpect time.scale == 0.5\nset time.scale 1\n"
        "wait 0.5\nexpect inactive ExitPrompt/Panel\nexpect @exit.exitcall == false");
    // Paused first: the prompt holds the game, and "No" lets it run under the pause panel.
    // (The pause shows its own interstitial; the player closes it before pressing Escape.)
    run("until @HouseAdLayer.interstitial_ready == true timeout 3\n"
        "click Canvas/Btn_Pause\nframes 1\nexpect time.scale == 0\n"
        "wait 3.1\nclick HouseAds/Interstitial/Close\nuntil @HouseAdLayer.interstitial_ready == true timeout 3\n"
        "key Escape\nframes 2\n"
        "expect active ExitPrompt/Panel\nclick handler:exit.exitclose\nexpect time.scale == 1\n"
        "expect active Canvas/Pause");
    EXPECT_EQ(count("ads show interstitial AppExit"), 2);
    EXPECT_EQ(count("tracked LevelDesignEvents/ButtonClick/ExitGame"), 2);
}

}  // namespace
