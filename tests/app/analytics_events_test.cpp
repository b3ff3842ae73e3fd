// Every analytics event the game sends, walked as a player would reach it, from fresh progress
// through the real menu, races, tutorial and exit prompt: each step must send exactly the events
// listed for it, in that order, with labels formed at the moment of sending ("Level" and the
// active scene's build index: level "1" is index 2, level "2" index 3, the tutorial "10"
// index 11). A step that lists nothing checks that an event has not come early.

#include "tests/app/headless_game.h"

#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAreArray;

struct Step {
    const char* what;
    const char* script;
    std::vector<std::string> sent;
};

std::vector<std::string> tracked(std::initializer_list<const char*> events) {
    std::vector<std::string> lines;
    for (const char* e : events) lines.push_back(std::string("tracked ") + e);
    return lines;
}
std::vector<std::string> custom(const char* name) { return {std::string("custom ") + name}; }

const Step steps[] = {
    // The menu from fresh progress: the disclaimer, then the main menu and its items.
    {"menu opens", "load Menu\nframes 1\nuntil active @MainMenuController.MMPanel timeout 6\nwait 1.5", {}},
    {"rate button", "click handler:MainMenuController.Rate", tracked({"MainMenuEvents/ButtonClick/RateUs"})},
    {"more games button", "click handler:MainMenuController.More", tracked({"MainMenuEvents/ButtonClick/MoreApps"})},
    // The ad manager's test event, sent only from the menu's ad test panel.
    {"ad test panel's test event",
     "click AdTest/Toggle\nuntil active AdTest/Panel timeout 1\nclick AdTest/Panel/Btn_TestEvent\n"
     "click AdTest/Toggle\nuntil inactive AdTest/Panel timeout 1",
     tracked({"TestEvents/Test/T"})},
    {"play button, before its transition", "click handler:MainMenuController.MainMenu_To_CarSelection",
     tracked({"MainMenuEvents/ButtonClick/Play"})},
    {"into the showroom", "wait 7.1\nexpect active @MainMenuController.CarSelectPanel", {}},
    {"showroom back, before the menu items are scheduled",
     "click handler:MainMenuController.CarSelectPanel_To_MainMenu\nwait 1.9", {}},
    {"showroom back, once they are", "wait 0.2\nexpect active @MainMenuController.MMPanel",
     tracked({"LevelDesignEvents/ButtonClick/Back_CarSelection"})},
    // The tutorial: its own start event, then the in-race events with its build index.
    {"tutorial button", "wait 2\nclick handler:MainMenuController.Tutorial\nuntil scene 10 timeout 5\nframes 2",
     custom("level:TutorialStarted")},
    {"pause, the event one frame later", "click Canvas/Btn_Pause\nexpect time.scale == 0", {}},
    {"pause event", "frames 1", tracked({"LevelProgression/Pause/Level11"})},
    {"back to the menu from the pause panel, first", "click Canvas/Pause/Btn_Menu",
     tracked({"LevelProgression/BackToMainMenu/Level11"})},
    {"the menu again", "until scene Menu timeout 5\nuntil active @MainMenuController.MMPanel timeout 3", {}},
    // A race of level 1: start, pause, resume, restart, the win and the next-level button.
    // (as the rival carousel's play button would have set them)
    {"level 1 starts", "set GameManager.Enemy_Index 1\nset MainMenuController.currentLevel 1\nload 1\nframes 2",
     custom("level:1Started")},
    {"pause", "wait 1\nclick Canvas/Btn_Pause\nframes 1", tracked({"LevelProgression/Pause/Level2"})},
    {"resume, before the race runs again", "click Canvas/Pause/Btn_Resume", {}},
    {"resume, one frame later", "frames 1\nexpect time.scale == 1", tracked({"LevelProgression/Resume/Level2"})},
    {"restart, at once", "click Canvas/Btn_Pause\nframes 1\nclick Canvas/Pause/Btn_Restart",
     tracked({"LevelProgression/Pause/Level2", "LevelProgression/Restart/Level2"})},
    {"the level again after 3 s", "wait 2.9", {}},
    {"the level again, its start event", "until scene 1 timeout 1\nwait 0.2", custom("level:1Started")},
    {"won: nothing until 0.5 s after the level-complete call",
     "bot perfect\nuntil GameManager.GameOver == true timeout 40\nwait 7.3", {}},
    {"won: complete", "wait 0.3\nexpect active Canvas/LevelComplete", tracked({"LevelProgression/Complete/Level2"})},
    {"next level, first", "bot off\nclick Canvas/LevelComplete/Btn_Next",
     tracked({"LevelProgression/NextLevel/Level2"})},
    // Through the showroom (opened directly) to the rivals and back, and into level 2.
    {"the showroom", "until scene Menu timeout 10\nframes 2\nexpect active @MainMenuController.CarSelectPanel\nwait 1",
     {}},
    {"showroom to rivals, before they are uncovered", "click handler:Car_Selection.Select_Car\nwait 3.9", {}},
    {"showroom to rivals, uncovered", "wait 0.2\nexpect active @MainMenuController.RivalSelection",
     tracked({"LevelDesignEvents/ButtonClick/CarSelect"})},
    {"rivals back, before the showroom is uncovered",
     "wait 1\nclick handler:MainMenuController.TrackSelection_To_CarSelectPanel\nwait 0.9", {}},
    {"rivals back, uncovered", "wait 0.2\nexpect active @MainMenuController.CarSelectPanel",
     tracked({"LevelDesignEvents/ButtonClick/Back_LevelSelection"})},
    {"to the rivals again", "wait 1\nclick handler:Car_Selection.Select_Car\nwait 5",
     tracked({"LevelDesignEvents/ButtonClick/CarSelect"})},
    {"rival play, after its transition started", "click handler:selectOpponent.PlaySelectedOpponent",
     tracked({"LevelDesignEvents/ButtonClick/LevelSelection"})},
    {"level 2 starts", "until scene 2 timeout 6\nframes 2", custom("level:2Started")},
    {"lost: nothing until 0.5 s after the level-failed call",
     "bot early\nuntil GameManager.GameOver == true timeout 40\nwait 7.3", {}},
    {"lost: failed", "wait 0.3\nexpect active Canvas/LevelFail", tracked({"LevelProgression/Failed/Level3"})},
    // The exit prompt: its event one frame after it opens, then quitting.
    {"exit prompt opens", "bot off\nkey Escape\nframes 1\nexpect time.scale == 0", {}},
    {"exit prompt, one frame later", "frames 1", tracked({"LevelDesignEvents/ButtonClick/ExitGame"})},
    {"quit: the exit event, then the scene's", "click handler:exit.Quit",
     {"custom Game:Exit", "custom level:2Started"}},
};

class AnalyticsEvents : public test_support::HeadlessGame {};

TEST_F(AnalyticsEvents, EveryEventOnceAtItsMomentWithItsLabel) {
    start_in_menu();
    std::size_t seen = 0;
    for (const Step& step : steps) {
        run(step.script);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "at step: " << step.what;
            return;
        }
        const std::vector<std::string> all = events();
        const std::vector<std::string> sent(all.begin() + std::ptrdiff_t(seen), all.end());
        EXPECT_THAT(sent, ElementsAreArray(step.sent)) << "step: " << step.what;
        seen = all.size();
    }
    EXPECT_TRUE(runtime->world.has_quit());
}

// The exit prompt's interstitial comes before its event, in the same frame.
TEST_F(AnalyticsEvents, ExitPromptAdBeforeItsEvent) {
    start_in_menu();
    run("load Menu\nframes 1\nwait 5");
    const std::size_t before = events({"tracked", "ads"}).size();
    run("key Escape\nframes 2");
    const std::vector<std::string> all = events({"tracked", "ads"});
    EXPECT_THAT(std::vector<std::string>(all.begin() + std::ptrdiff_t(before), all.end()),
                ElementsAreArray({"ads show interstitial AppExit", "tracked LevelDesignEvents/ButtonClick/ExitGame"}));
}

// Quitting from the menu names the menu scene.
TEST_F(AnalyticsEvents, QuitFromTheMenu) {
    start_in_menu();
    run("load Menu\nframes 1\nwait 6\nclick handler:MainMenuController.ExitFromMain\nframes 1\n"
        "click handler:exit.Quit");
    EXPECT_THAT(events({"custom"}), ElementsAreArray({"custom Game:Exit", "custom level:MenuStarted"}));
}

}  // namespace
