/*
 * Runs UIController in a real engine world and checks what its calls do to panels, race flags,
 * stored progress, analytics events and the active scene. Levels are JSON text from level_scene,
 * written to a content directory and loaded through the scene manager; load() then picks up the
 * new controller from its static pointer, so it has to come before any use of `ui`. Time moves
 * only through frame() and run(). Delays are pinned by running to one frame before the due moment,
 * checking that nothing happened, and stepping once more. Static state outlives a world, so the
 * fixture clears it before and after each test.
 */
#include "game/race_ui/ui_controller.h"

#include "app/runtime.h"
#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "game/frontend/main_menu_controller.h"
#include "game/race/car_inputs_custom.h"
#include "game/race/game_manager.h"
#include "game/race/trigger_system.h"
#include "sdk/analytics/analytics.h"
#include "sdk/tween/panel_tween.h"
#include "tests/support/content_dir.h"
#include "tests/support/error_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using game::GameManager;
using game::MainMenuController;
using game::UIController;

// Length of each step. Half a second is 25 frames, and `3 - dt` is 149 of the 150 that make three
// seconds.
constexpr float dt = 0.02f;

// The in-race UI of a level with every panel the controller switches, and a bare director.
// `drop` leaves one of the controller's fields out.
std::string level_scene(const std::string& drop = "") {
    // The values are finished JSON, quotes and brackets included, because some fields take one
    // name and others a list.
    const std::vector<std::pair<std::string, std::string>> refs = {
        {"GM", "\"Director\""},
        {"Level_Start", "\"UI/Start\""},
        {"Level_Complete", "\"UI/Complete\""},
        {"Level_Fail", "\"UI/Fail\""},
        {"Level_Load", "\"UI/Load\""},
        {"Level_Pause", "\"UI/Pause\""},
        {"InGame", "\"UI/InGame\""},
        {"Btn_Pause", "\"UI/PauseButton\""},
        {"Meter", "\"UI/Meter\""},
        {"FadePanel", "\"UI/Fade\""},
        {"FocusPanel", "\"UI/Focus\""},
        {"RestrictPrompt", "\"UI/Restrict\""},
        {"myUI_images", R"(["UI/Pause/Title", "UI/Complete/Title"])"},
        {"English_images", R"(["pause_en", "complete_en"])"},
        {"Arabic_images", R"(["pause_ar", "complete_ar"])"},
        {"needle", "\"UI/Meter/Needle\""},
        {"needle_blue", "\"needle_blue\""},
    };
    std::string fields;
    // Each field brings its own leading comma, so the text can follow the component's "type"
    // directly. A dropped field is missing altogether, not null; a name that is not in the table
    // drops nothing.
    for (const auto& [name, value] : refs)
        if (name != drop) fields += ", \"" + name + "\": " + value;
    // Most of the director's references name the Director itself, so they are set without objects
    // of their own. The raw string is broken once, right after the UIController type, to let
    // `fields` in. Panels that tests expect to see appear start inactive.
    return R"({ "objects": [
  { "name": "Director", "components": [ { "type": "GameManager", "uicontroller": "UI", "VM": "Spawner",
      "target": "Director", "TireScreech": "Director", "Engine": "Director", "MainCamera": "Director",
      "Destination": "Director", "Starting_Anim": "Director", "levelFinishShashka": "Director",
      "Enemy_Cars": ["Rival"] } ] },
  { "name": "Rival", "components": [ { "type": "Rigidbody" } ] },
  { "name": "Spawner", "components": [ { "type": "VehicleSpawner" } ] },
  { "name": "UI", "components": [ { "type": "UIController")" + fields + R"( } ],
    "children": [
      { "name": "Start" },
      { "name": "Complete", "active": false, "children": [ { "name": "Title", "components": [ { "type": "Image" } ] } ] },
      { "name": "Fail", "active": false },
      { "name": "Load", "active": false },
      { "name": "Pause", "active": false, "children": [ { "name": "Title", "components": [ { "type": "Image" } ] } ] },
      { "name": "InGame", "children": [
          { "name": "Accelerate", "components": [ { "type": "Button",
              "on_press": [ { "target": "UI", "call": "UIController.Btn_Accelerate_Down", "arg": "UI/InGame/Accelerate" } ],
              "on_release": [ { "target": "UI", "call": "UIController.Btn_Accelerate_Up", "arg": "UI/InGame/Accelerate" } ] } ] } ] },
      { "name": "PauseButton" },
      { "name": "Meter", "children": [ { "name": "Needle", "components": [ { "type": "Image" } ] } ] },
      { "name": "Fade", "components": [ { "type": "PanelTween", "openness": 1 } ] },
      { "name": "Focus", "active": false },
      { "name": "Restrict", "active": false } ] }
] })";
}

// The two index fields are set here next to Reset() because a restart has to keep them. Clearing
// the static pointers keeps one test's objects from being reached by the next, and language 0
// selects the English artwork.
void clear_statics() {
    GameManager::Reset();
    GameManager::Car_Index = GameManager::Enemy_Index = 0;
    GameManager::GM = nullptr;
    GameManager::UC = nullptr;
    UIController::UC = nullptr;
    MainMenuController::language_id = 0;
    MainMenuController::DirectLS = MainMenuController::isSecondLoad = false;
}

// Level scenes sit after "Boot" and "Menu", so a level's build index is not its name.
class UiControllerTest : public ::testing::Test {
protected:
    UiControllerTest() {
        clear_statics();
        // The three levels share the same content, so where their results differ, it comes from
        // the scene's name or place in the build list.
        for (const char* name : {"1", "9", "10"}) content.write(std::string("scenes/") + name + ".json", level_scene());
        content.write("scenes/Menu.json", R"({ "objects": [ { "name": "MenuRoot" } ] })");
        world.set_prefs(prefs.get());
    }
    // Runs before the members are destroyed, so the static pointers are already null when the
    // world goes.
    ~UiControllerTest() override { clear_statics(); }

    // Loads the scene and runs its first frame.
    void load(const std::string& name) {
        std::string error;
        ASSERT_TRUE(scenes.load_now(name, error)) << error;
        // Taken again on every load, since each load creates a new controller and the old pointer
        // is of no more use.
        ui = UIController::UC.get();
        ASSERT_NE(ui, nullptr);
        frame();
    }
    void frame() { world.step(dt); }
    void run(float seconds) {
        // The added 0.5 rounds to the nearest frame. Cutting off instead could turn 2.98 / 0.02
        // into 148 frames where 149 are meant, and the one-frame-before checks would shift.
        for (int i = 0, n = int(seconds / dt + 0.5f); i < n; ++i) frame();
    }
    bool active(const std::string& path) const {
        // A wrong path is recorded as a failure, so EXPECT_FALSE(active(...)) cannot pass on a
        // typing error. Only the object's own switch is read, not its parents'.
        const engine::GameObject* object = world.find(path);
        EXPECT_NE(object, nullptr) << path;
        return object && object->active_self();
    }
    // "action label" of every LevelProgression event so far.
    std::vector<std::string> progression_events() const {
        std::vector<std::string> out;
        // Other categories are skipped and the order of sending is kept, which some tests rely on.
        // `analytics` must still be there, so the test that resets it does not call this.
        for (const engine::Value& event : analytics->events())
            if (const auto* category = event.find("category"); category && category->as_string() == "LevelProgression")
                out.push_back(event.find("action")->as_string() + " " + event.find("label")->as_string());
        return out;
    }
    using Events = std::vector<std::string>;

    test::ContentDir content;
    engine::World world;
    std::unique_ptr<engine::PrefStore> prefs = engine::PrefStore::open_in_memory();
    engine::SceneLoader loader{world, app::all_classes(), content.mounts()};
    // The position in this list is the number in the event labels: "1" is Level2, "9" is Level3
    // and "10" is Level4.
    engine::SceneManager scenes{world, loader, {"Boot", "Menu", "1", "9", "10"}};
    std::unique_ptr<sdk::Analytics> analytics = std::make_unique<sdk::Analytics>(world, content.path() / "data");
    // Set by load(). When a scene is replaced without load(), as in a restart, tests go through
    // UIController::UC instead.
    UIController* ui = nullptr;
};

// ---- Pause and resume -----------------------------------------------------------------------

TEST_F(UiControllerTest, PauseShowsThePanelAtOnceAndSendsItsEventOneFrameLater) {
    load("1");
    ui->Pause_Btn();
    EXPECT_EQ(world.time().scale, 0);
    EXPECT_TRUE(active("UI/Pause"));
    EXPECT_FALSE(active("UI/InGame"));
    EXPECT_FALSE(active("UI/PauseButton"));
    EXPECT_FALSE(active("UI/Meter"));
    EXPECT_EQ(progression_events(), Events{});

    // Read after the pause, so any later change would mean that the game clock moved. The event
    // arrives with the scale at 0 and is not sent again in the next 50 frames.
    const double game_time = world.time().game;
    frame();
    EXPECT_EQ(progression_events(), Events{"Pause Level2"});
    run(1);
    EXPECT_EQ(world.time().game, game_time);  // still paused
    EXPECT_EQ(progression_events(), Events{"Pause Level2"});
}

TEST_F(UiControllerTest, ResumePlaysAgainOneFrameLater) {
    load("9");
    ui->Pause_Btn();
    frame();
    ui->Btn_Resume();
    // Nothing has changed yet right after the call: the scale and the panels switch in the
    // following frame.
    EXPECT_EQ(world.time().scale, 0);
    EXPECT_TRUE(active("UI/Pause"));
    frame();
    EXPECT_EQ(world.time().scale, 1);
    EXPECT_FALSE(active("UI/Pause"));
    EXPECT_TRUE(active("UI/InGame"));
    EXPECT_TRUE(active("UI/PauseButton"));
    EXPECT_TRUE(active("UI/Meter"));
    EXPECT_EQ(progression_events(), (Events{"Pause Level3", "Resume Level3"}));
}

TEST_F(UiControllerTest, PauseAndResumeWorkWithoutAMeterOrAnalytics) {
    load("1");
    // With the reference gone, neither pausing nor resuming can switch the meter object, so it
    // stays on throughout.
    ui->Meter = nullptr;
    analytics.reset();
    ui->Pause_Btn();
    frame();
    ui->Btn_Resume();
    frame();
    EXPECT_EQ(world.time().scale, 1);
    EXPECT_TRUE(active("UI/InGame"));
    EXPECT_TRUE(active("UI/Meter"));  // left as it was
}

// ---- Leaving the level ----------------------------------------------------------------------

TEST_F(UiControllerTest, RestartFromThePauseClearsTheRaceFlagsAndReloadsAfterThreeSeconds) {
    load("9");
    // Values other than the cleared 0, so that keeping them differs from resetting them.
    GameManager::Car_Index = 3;
    GameManager::Enemy_Index = 2;
    ui->Pause_Btn();
    frame();
    // Set after the pause's frame and directly before the restart, so the false values checked
    // below can only come from Btn_Restart.
    GameManager::GameOver = GameManager::Give_Boost = GameManager::Update_Meter = GameManager::GameStart = true;
    GameManager::Early_Shift = GameManager::Perfect_Shift = GameManager::Late_Shift = true;
    GameManager::Perfect_Prompt = GameManager::Late_Prompt = GameManager::ChangeGear = true;
    game::TriggerSystem::Timer = true;

    ui->Btn_Restart();
    EXPECT_EQ(world.time().scale, 1);
    for (bool flag : {GameManager::GameOver, GameManager::Give_Boost, GameManager::Update_Meter,
                      GameManager::GameStart, GameManager::Early_Shift, GameManager::Perfect_Shift,
                      GameManager::Late_Shift, GameManager::Perfect_Prompt, GameManager::Late_Prompt,
                      GameManager::ChangeGear, game::TriggerSystem::Timer})
        EXPECT_FALSE(flag);
    EXPECT_EQ(GameManager::Car_Index, 3);
    EXPECT_EQ(GameManager::Enemy_Index, 2);
    EXPECT_TRUE(active("UI/Load"));
    // No frame has run since the call: Restart is sent at once, whereas Pause needed the frame
    // above.
    EXPECT_EQ(progression_events(), (Events{"Pause Level3", "Restart Level3"}));

    // The scene has the same name before and after, so the name cannot show the reload. This
    // reference turns false when the old controller is destroyed, which must happen in frame 150
    // and not in 149.
    const engine::Ref<UIController> old = ui;
    run(3 - dt);
    EXPECT_TRUE(old);
    frame();
    EXPECT_FALSE(old);  // a fresh copy of the same scene
    EXPECT_EQ(scenes.active_name(), "9");
    ASSERT_NE(UIController::UC, nullptr);
    EXPECT_FALSE(active("UI/Load"));
}

TEST_F(UiControllerTest, NextLevelFadesAndOpensTheCarSelectionAfterFiveRealSeconds) {
    load("1");
    ui->Pause_Btn();  // the way out must not depend on the game clock
    auto* fade = world.find("UI/Fade")->get_component<sdk::PanelTween>();
    // Kept for comparison, because the call toggles the tween: what counts is that it leaves this
    // state and later returns to it.
    const bool was_open = fade->is_open();
    ui->LoadNextLevel();
    EXPECT_TRUE(fade->real_time);
    EXPECT_EQ(fade->duration, 1);
    EXPECT_NE(fade->is_open(), was_open);
    EXPECT_FALSE(active("UI/Load"));

    // 49 frames leave the fade under way and the 50th turns it back and shows the loading panel.
    // Another 199 change nothing and the 200th opens the menu, so 250 frames make the five
    // seconds.
    run(1 - dt);
    EXPECT_NE(fade->is_open(), was_open);
    frame();
    EXPECT_EQ(fade->is_open(), was_open);  // and back
    EXPECT_TRUE(active("UI/Load"));
    run(4 - dt);
    EXPECT_EQ(scenes.active_name(), "1");
    EXPECT_FALSE(MainMenuController::DirectLS);
    frame();
    EXPECT_EQ(scenes.active_name(), "Menu");
    EXPECT_TRUE(MainMenuController::DirectLS);
    // NextLevel comes first although Pause_Btn was called first: it is sent within its call, while
    // the pause event waits for the next frame.
    EXPECT_EQ(progression_events(), (Events{"NextLevel Level2", "Pause Level2"}));
}

TEST_F(UiControllerTest, NextLevelFromTheTutorialOpensTheMenuStartPageAfterFourSeconds) {
    load("10");
    // Set to true so that its being cleared can be seen.
    MainMenuController::isSecondLoad = true;
    ui->LoadNextLevel();
    run(1);
    EXPECT_TRUE(active("UI/Load"));
    EXPECT_FALSE(MainMenuController::isSecondLoad);
    // With the second already run this stops one frame short of four seconds. From this level
    // DirectLS stays false, unlike the way out of level "1".
    run(3 - dt);
    EXPECT_EQ(scenes.active_name(), "10");
    frame();
    EXPECT_EQ(scenes.active_name(), "Menu");
    EXPECT_FALSE(MainMenuController::DirectLS);
    EXPECT_EQ(progression_events(), (Events{"NextLevel Level4"}));
}

TEST_F(UiControllerTest, MainMenuLeavesAtTheEndOfTheFrameAndUnpauses) {
    load("1");
    ui->Pause_Btn();
    ui->GoToMainMenu();
    EXPECT_EQ(world.time().scale, 1);
    EXPECT_TRUE(active("UI/Load"));
    // Read before any frame has run, so the event of the pause is not in the list yet.
    EXPECT_EQ(progression_events(), (Events{"BackToMainMenu Level2"}));
    frame();
    EXPECT_EQ(scenes.active_name(), "Menu");
    EXPECT_FALSE(MainMenuController::DirectLS);
}

// ---- End of the race ------------------------------------------------------------------------

struct CompletionCase {
    // Loaded by name, and also looked up in the build list for the number in the event label.
    const char* scene;
    int unlocked_before;
    int unlocked_after;  // and one more ladder place and car when it changed
};

// Runs the body below once for each CompletionCase.
class LevelCompleteTest : public UiControllerTest, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(LevelCompleteTest, ShowsThePanelRecordsTheProgressAndSendsCompleteHalfASecondLater) {
    const CompletionCase& c = GetParam();
    // Stored before the load, so the controller finds this progress from its first frame on.
    prefs->set_int("LevelsUnlocked", c.unlocked_before);
    prefs->set_int("Player_Position", 4);
    load(c.scene);
    ui->LevelComplete();
    EXPECT_TRUE(active("UI/Complete"));
    // One unlock moves three values together. Case {"1", 1, 2} gives grown = 1, so the position
    // goes from 4 to 5 and the cars from 1 to 2; case {"1", 3, 3} leaves the position at 4.
    const int grown = c.unlocked_after != c.unlocked_before ? 1 : 0;
    EXPECT_EQ(prefs->get_int("LevelsUnlocked", 0), c.unlocked_after);
    EXPECT_EQ(prefs->get_int("Player_Position", 0), 4 + grown);
    EXPECT_EQ(prefs->get_int("Cars", 1), 1 + grown);
    // Reading with a default of 1 cannot tell a missing key from a stored 1, so this makes sure
    // that nothing is written when no level was opened.
    EXPECT_EQ(prefs->has_key("Cars"), grown == 1);

    world.time().scale = 0;  // the event is on the real clock
    run(0.5f - dt);
    EXPECT_EQ(progression_events(), Events{});
    frame();
    // The label uses the build index and not the scene name: "9" gives "Level3".
    const std::string label = "Level" + std::to_string(scenes.build_index(c.scene));
    EXPECT_EQ(progression_events(), Events{"Complete " + label});
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelCompleteTest,
                         ::testing::Values(CompletionCase{"1", 1, 2},    // first level, first time
                                           CompletionCase{"1", 3, 3},    // replaying an earlier level
                                           CompletionCase{"9", 9, 10},   // the last race level opens 10
                                           CompletionCase{"9", 10, 10},  // 10 is past the last one
                                           CompletionCase{"10", 10, 10}));

TEST_F(UiControllerTest, LevelFailStopsTheClockShowsThePanelAndSendsFailedHalfASecondLater) {
    load("9");
    prefs->set_int("LevelsUnlocked", 9);
    // Set so that the stop can be seen, which has to happen in the call itself and not with the
    // delayed event.
    game::TriggerSystem::Timer = true;
    ui->LevelFail();
    EXPECT_FALSE(game::TriggerSystem::Timer);
    EXPECT_TRUE(active("UI/Fail"));
    EXPECT_FALSE(active("UI/Complete"));
    run(0.5f - dt);
    EXPECT_EQ(progression_events(), Events{});
    frame();
    EXPECT_EQ(progression_events(), Events{"Failed Level3"});
    // Failing must leave the unlocked levels alone, unlike LevelComplete, which raises 9 to 10 in
    // this same scene.
    EXPECT_EQ(prefs->get_int("LevelsUnlocked", 0), 9);
}

// ---- In-race controls -----------------------------------------------------------------------

TEST_F(UiControllerTest, RestrictPromptStaysUntilTwoSecondsAfterTheLastCall) {
    load("1");
    ui->Restrict_();
    EXPECT_TRUE(active("UI/Restrict"));
    run(1.5f);
    ui->Restrict_();
    run(2 - dt);  // 3.5 s after the first call, well past its own 2 s
    EXPECT_TRUE(active("UI/Restrict"));
    frame();
    EXPECT_FALSE(active("UI/Restrict"));
}

TEST_F(UiControllerTest, AcceleratorButtonHoldsTheThrottleAndLooksPressed) {
    load("1");
    auto* director = world.find("Director")->get_component<GameManager>();
    auto* button = world.find("UI/InGame/Accelerate")->get_component<engine::Button>();
    // A reference to the live transform, so each check below reads the scale as it is then.
    const engine::Transform& look = button->transform();
    ASSERT_TRUE(button->press());
    EXPECT_TRUE(director->Accelerate_Pressed);
    EXPECT_EQ(look.local_scale, (engine::Vec3{0.8f, 0.8f, 0.8f}));
    ASSERT_TRUE(button->release_over());
    EXPECT_FALSE(director->Accelerate_Pressed);
    EXPECT_EQ(look.local_scale, (engine::Vec3{1, 1, 1}));
    // Whatever the race state: a release without a press restores it too.
    ui->Btn_Accelerate_Up(&button->game_object());
    // The release sets the scale to 1 and does not undo a factor: dividing by 0.8 would give 1.25
    // on this second release.
    EXPECT_EQ(look.local_scale, (engine::Vec3{1, 1, 1}));
}

TEST_F(UiControllerTest, GearButtonsAndFocusGoToTheDirector) {
    load("1");
    auto* director = world.find("Director")->get_component<GameManager>();
    // Two gears make the limit reachable with one shift from the starting gear 1.
    director->TotalGears = 2;
    ui->Btn_GearUp();  // before the race: no car to shift, no gear used up
    EXPECT_EQ(director->CurrentGear, 1);
    // The director needs this input component before it will shift. The car here is a bare object
    // made for that.
    director->_Inputs = &world.create("Car").add_component<game::Car_Inputs_Custom>();
    ui->Btn_GearUp();
    ui->Btn_GearUp();  // past the top gear: ignored
    EXPECT_EQ(director->CurrentGear, 2);
    // A different sprite first, so that "needle_blue" afterwards must come from Btn_GearDown.
    ui->needle->sprite = "needle_red";
    ui->Btn_GearDown();
    EXPECT_EQ(ui->needle->sprite, "needle_blue");

    // Shown first so that hiding it can be seen. The object passed to RemoveFoucus has to be
    // active afterwards.
    world.find("UI/Focus")->set_active(true);
    ui->RemoveFoucus(world.find("UI/Start"));
    EXPECT_FALSE(active("UI/Focus"));
    EXPECT_TRUE(active("UI/Start"));
    ui->Btn_LevelStart();
    EXPECT_FALSE(active("UI/Start"));
}

TEST_F(UiControllerTest, PanelArtworkFollowsTheChosenLanguage) {
    struct Case {
        int language_id;
        const char* pause;
        const char* complete;
    };
    for (const Case& c : {Case{0, "pause_en", "complete_en"}, Case{1, "pause_ar", "complete_ar"},
                          Case{2, "pause_en", "complete_en"}}) {
        // Set before the load, because the check comes right after the scene's first frame.
        // Language 1 takes the Arabic list; 2 gets the English one, just as 0 does.
        MainMenuController::language_id = c.language_id;
        load("1");
        // Images and sprites are paired by position: index 0 is the pause title and index 1 the
        // complete title.
        EXPECT_EQ(ui->myUI_images[0]->sprite, c.pause) << c.language_id;
        EXPECT_EQ(ui->myUI_images[1]->sprite, c.complete) << c.language_id;
    }
}

// ---- Scene checks ---------------------------------------------------------------------------

TEST_F(UiControllerTest, AMissingReferenceFailsTheLoadOrIsReportedByName) {
    // Each of these fields stops the load when it is left out, and the error names the object, the
    // component and the field. The scene file is rewritten on every pass with only that one
    // missing.
    for (const char* field : {"GM", "Level_Start", "Level_Load", "Level_Pause", "InGame", "Btn_Pause",
                              "FocusPanel", "RestrictPrompt"}) {
        content.write("scenes/1.json", level_scene(field));
        std::string error;
        EXPECT_FALSE(scenes.load_now("1", error)) << field;
        EXPECT_NE(error.find("UI: UIController." + std::string(field) + ": required reference is not set"),
                  std::string::npos)
            << error;
    }
    // A missing sprite list does not stop the load. It counts as 0 sprites against the 2 images
    // and is reported as an error line.
    content.write("scenes/1.json", level_scene("Arabic_images"));
    test::ErrorLog errors;
    load("1");
    // Counts only the matching line, so other errors from the load do not matter, but the same
    // report twice would fail.
    const auto mine = std::count_if(errors.lines.begin(), errors.lines.end(), [](const std::string& line) {
        return line.find("UIController on 'UI': Arabic_images lists 0 sprites for 2 images") != std::string::npos;
    });
    EXPECT_EQ(mine, 1);
}

TEST_F(UiControllerTest, AMissingDirectorFadeOrButtonIsAnErrorNotACrash) {
    content.write("scenes/1.json", level_scene());
    load("1");
    // InGame exists but carries no PanelTween, so this is a set reference to the wrong kind of
    // object, unlike the null GM below.
    ui->FadePanel = world.find("UI/InGame");  // a fade panel without its tween
    ui->GM = nullptr;
    test::ErrorLog errors;
    ui->Btn_GearUp();
    ui->LoadNextLevel();
    // Put back so that the next call fails only on the button path, which the scene does not
    // contain.
    ui->GM = world.find("Director")->get_component<GameManager>();
    ui->Btn_Accelerate_Down_At("UI/InGame/Brake");
    // The throttle is held although the button was not found; only its pressed look has nothing to
    // act on.
    EXPECT_TRUE(ui->GM->Accelerate_Pressed);
    // One error for each of the three calls, in call order. This has to be an ASSERT, because the
    // lines below index into the list.
    ASSERT_EQ(errors.lines.size(), 3u);
    EXPECT_NE(errors.lines[0].find("Btn_GearUp: GM is not set"), std::string::npos) << errors.lines[0];
    EXPECT_NE(errors.lines[1].find("FadePanel has no PanelTween"), std::string::npos) << errors.lines[1];
    EXPECT_NE(errors.lines[2].find("Btn_Accelerate_Down: no object at \"UI/InGame/Brake\""), std::string::npos)
        << errors.lines[2];
    // The same five seconds as with a working fade: the missing tween does not hold up the change
    // of scene.
    run(5);
    EXPECT_EQ(scenes.active_name(), "Menu");  // the way out still works
}

}  // namespace
