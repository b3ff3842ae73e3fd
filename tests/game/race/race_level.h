/*
 * Builds a race level as JSON text, writes it with its prefabs into a temporary content directory
 * and drives it frame by frame. A test picks options, constructs the level, calls load(), and only
 * then uses the helpers that go through the director or look up scene objects. Loading runs
 * through the scene manager, and the director is then picked up from the static GameManager::GM.
 * Because the race state lives in statics that outlast a level, it is cleared both before the
 * level is built and when it is destroyed.
 */
#pragma once
// A small level for the race director's tests: the director with its distance display, a
// spawner with one car, two opponents, a camera rig, a finish point 400 m ahead and an
// in-race UI with every object the director switches. Loaded through a scene manager, so
// scene names and build indices are real. No physics: bodies are plain data and the tests
// set the engine pitch themselves.

#include "app/runtime.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/prefs/pref_store.h"
#include "engine/scene/scene_loader.h"
#include "engine/scene/scene_manager.h"
#include "game/race/distance_calculator.h"
#include "game/race/game_manager.h"
#include "game/race/needle_rotate.h"
#include "game/race/on_collision.h"
#include "game/race/restrict_trigger.h"
#include "game/race/trigger_system.h"
#include "game/fx/random_lerp.h"
#include "game/cameras/boost_camera.h"
#include "game/race_ui/game_end_values.h"
#include "game/race_ui/game_ending_anim.h"
#include "game/cameras/hdk_camera_shake.h"
#include "game/race_ui/ui_controller.h"
#include "tests/support/content_dir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace race_test {

// Switches spliced into the scene text. The tutorial switch reaches two components, the director
// and the finish line, so both agree on the mode. Without coins_label the director gets no
// coinsWinText key, though the UI/Coins object is still in the scene.
struct LevelOptions {
    bool tutorial = false;
    bool coins_label = true;
    bool give_enemy_drag = false;
};

inline std::string level_scene(const LevelOptions& o) {
    // The fragment carries its own trailing comma, so leaving it out still gives valid JSON. The
    // two flags below become bare true or false for the same reason: quoted, they would be JSON
    // strings.
    const std::string coins = o.coins_label ? R"("coinsWinText": "UI/Coins",)" : "";
    const std::string tutorial = o.tutorial ? "true" : "false";
    const std::string drag = o.give_enemy_drag ? "true" : "false";
    // Components refer to objects by path from a root, so renaming or moving an object means
    // changing every path that runs through it. Short names repeat: UI/Pause is the pause panel
    // while UI/InGame/Pause is the button, and there are three needles, under UI/Meter,
    // UI/Meter/Rpm and UI/Meter/Launch. The opponents differ on purpose of use: Opponent0 has a
    // tagged trigger collider on its TireTrigger, while the one on Opponent1 is a bare object.
    return R"({ "objects": [
  { "name": "Director", "components": [
      { "type": "GameManager", "uicontroller": "UI", )" + coins + R"(
        "Txt_Chapter": "Chapter 1", "Txt_LvlDescription": "Beat the rival", "Txt_Task": "Win",
        "VM": "Spawner", "target": "Target", "Start_Acc": true, "TireScreech": "TireScreech",
        "Engine": "EngineSound", "MainCamera": "Rig/Mount/MainCamera",
        "Enemy_Cars": ["Opponents/Opponent0", "Opponents/Opponent1"],
        "GiveEnemyDrag": )" + drag + R"(, "Destination": "Finish", "Starting_Anim": "Intro",
        "isToturial": )" + tutorial + R"(, "tireSmoke": "Smoke", "levelFinishShashka": "UI/Banner",
        "playerValues": { "player_Name": "You" } },
      { "type": "Distance_Calculator" } ] },
  { "name": "Spawner", "components": [ { "type": "VehicleSpawner", "cars": ["prefabs/car.json"] } ] },
  { "name": "Target", "position": [0, 0, 500] },
  { "name": "Finish", "position": [0, 0, 400] },
  { "name": "TireScreech", "active": false, "components": [ { "type": "AudioSource", "play_on_awake": false } ] },
  { "name": "EngineSound" },
  { "name": "FinishLine", "components": [ { "type": "TriggerSystem", "GM": "Director", "isToturial": )" + tutorial + R"(,
      "ObjectsToActivate": ["Gantry/Lights"], "ObjectsToDeactivate": ["Gantry/Board"] } ] },
  { "name": "Gantry", "children": [ { "name": "Lights", "active": false }, { "name": "Board" } ] },
  { "name": "Intro", "components": [ { "type": "Animator" } ] },
  { "name": "Smoke", "children": [ { "name": "Left", "components": [ { "type": "ParticleSystem", "play_on_awake": false } ] } ] },
  { "name": "Rig", "components": [ { "type": "CameraFollow", "enabled": false } ], "children": [
      { "name": "Mount", "components": [ { "type": "RandomLerp" } ], "children": [
          { "name": "MainCamera", "components": [ { "type": "Camera" }, { "type": "MotionBlur" },
              { "type": "RadialBlur" }, { "type": "HDK_CameraShake", "shake": 0.01 }, { "type": "BoostCamera" } ] } ] } ] },
  { "name": "Opponents", "children": [
      { "name": "Opponent0", "position": [3, 0, 0], "components": [ { "type": "Rigidbody" }, { "type": "AI_Controller" } ],
        "children": [ { "name": "TireTrigger", "tag": "AI", "components": [ { "type": "BoxCollider", "is_trigger": true } ] } ] },
      { "name": "Opponent1", "position": [3, 0, 10], "components": [ { "type": "Rigidbody" }, { "type": "AI_Controller" } ],
        "children": [ { "name": "TireTrigger" } ] } ] },
  { "name": "UI", "components": [ { "type": "UIController", "GM": "Director", "Level_Start": "UI/Start",
        "Level_Load": "UI/Load", "Level_Pause": "UI/Pause", "Btn_Pause": "UI/InGame/Pause", "RestrictPrompt": "UI/Restrict",
        "Level_Complete": "UI/LevelComplete", "Level_Fail": "UI/LevelFail", "InGame": "UI/InGame", "Meter": "UI/Meter",
        "FadePanel": "UI/Fade", "FocusPanel": "UI/Focus", "Toturial_level": "UI/Tutorial",
        "Shift_Early_Prompt": "UI/ShiftEarly", "Shift_Perfect_Prompt": "UI/ShiftPerfect", "Shift_Late_Prompt": "UI/ShiftLate",
        "Gear_Prompt": "UI/GearPrompt", "Early_Obj": "UI/Early", "Perfect_Obj": "UI/Perfect", "Late_Obj": "UI/Late",
        "Get_Ready": "UI/GetReady", "needle": "UI/Meter/Needle",
        "needle_blue": "needle_blue", "needle_green": "needle_green", "needle_red": "needle_red",
        "Rpm_Needle": "UI/Meter/Rpm/Needle", "Rpm_Meter": "UI/Meter/Rpm", "Acceleromter_Needle": "UI/Meter/Launch/Needle",
        "Acceleromter_Meter": "UI/Meter/Launch", "PerfectPatch": "UI/Meter/Rpm/Patch", "Start_Bar": "UI/StartBar",
        "Txt_Chapter": "UI/Chapter", "Txt_LvlDescription": "UI/Description", "Txt_Task": "UI/Task",
        "Txt_TimerText": "UI/Timer", "Txt_Position": "UI/Position", "Txt_Suffix": "UI/Suffix",
        "Player_Distance": "UI/PlayerBar", "Enemy_Distance": "UI/EnemyBar" } ],
    "children": [
      { "name": "LevelComplete", "active": false }, { "name": "LevelFail", "active": false },
      { "name": "Start", "active": false }, { "name": "Load", "active": false }, { "name": "Pause", "active": false },
      { "name": "Restrict", "active": false },
      { "name": "Tutorial", "active": false }, { "name": "InGame", "children": [ { "name": "Pause" } ] }, { "name": "Focus", "active": false },
      { "name": "Fade", "components": [ { "type": "PanelTween", "openness": 1 } ] },
      { "name": "ShiftEarly", "active": false }, { "name": "ShiftPerfect", "active": false },
      { "name": "ShiftLate", "active": false }, { "name": "GearPrompt", "active": false },
      { "name": "Early", "active": false }, { "name": "Perfect", "active": false }, { "name": "Late", "active": false },
      { "name": "GetReady", "active": false }, { "name": "StartBar" },
      { "name": "Meter", "components": [ { "type": "Image" } ], "children": [
          { "name": "Needle", "components": [ { "type": "Image" } ] },
          { "name": "Rpm", "active": false, "children": [ { "name": "Needle" }, { "name": "Patch" } ] },
          { "name": "Indicator", "components": [ { "type": "Image" } ] },
          { "name": "Launch", "children": [ { "name": "Needle", "components": [ { "type": "AudioSource" },
              { "type": "Needle_Rotate", "_AS": "UI/Meter/Launch/Needle", "Accelerate_Lower_Limit": 300,
                "Accelerate_Higher_Limit": 330, "indicator": "UI/Meter/Indicator", "needle": "UI/Meter/Needle",
                "early_indicator": "early", "perfect_indicator": "perfect", "late_indicator": "late",
                "needleRed": "red", "needleBlue": "blue", "needleGreen": "green" } ] } ] } ] },
      { "name": "Results", "active": false, "components": [ { "type": "GameEndValues",
          "playerInfo": { "player_Name": "UI/Results/PlayerName", "race_Time": "UI/Results/PlayerTime",
                          "top_Speed": "UI/Results/PlayerSpeed" },
          "opponentInfo": { "player_Name": "UI/Results/RivalName", "race_Time": "UI/Results/RivalTime",
                            "top_Speed": "UI/Results/RivalSpeed" },
          "best_Record": "UI/Results/Best" } ],
        "children": [
          { "name": "PlayerName", "components": [ { "type": "Text" } ] },
          { "name": "PlayerTime", "components": [ { "type": "Text" } ] },
          { "name": "PlayerSpeed", "components": [ { "type": "Text" } ] },
          { "name": "RivalName", "components": [ { "type": "Text" } ] },
          { "name": "RivalTime", "components": [ { "type": "Text" } ] },
          { "name": "RivalSpeed", "components": [ { "type": "Text" } ] },
          { "name": "Best", "components": [ { "type": "Text" } ] } ] },
      { "name": "Chapter", "components": [ { "type": "Text" } ] },
      { "name": "Description", "components": [ { "type": "Text" } ] },
      { "name": "Task", "components": [ { "type": "Text" } ] },
      { "name": "Timer", "components": [ { "type": "Text" } ] },
      { "name": "Position", "components": [ { "type": "Text" } ] },
      { "name": "Suffix", "components": [ { "type": "Text" } ] },
      { "name": "Coins", "components": [ { "type": "Text" } ] },
      { "name": "PlayerBar", "components": [ { "type": "Image", "fill_amount": 0 } ] },
      { "name": "EnemyBar", "components": [ { "type": "Image", "fill_amount": 0 } ] },
      { "name": "Banner", "active": false, "components": [ { "type": "Image" },
          { "type": "GameEndingAnim", "textImage": "UI/Banner", "imagesOfFinish": ["win", "lose"], "speed": 2,
            "car": "UI/Banner/Car", "car2": "UI/Banner/Car2" } ],
        "children": [ { "name": "Car", "active": false }, { "name": "Car2", "active": false } ] } ] }
] })";
}

// A car the spawner can make: body, driver input, gearbox and engine model.
inline constexpr const char* car_prefab = R"({ "objects": [
  { "name": "Car", "tag": "Player", "components": [ { "type": "Rigidbody", "drag": 0.3 }, { "type": "Vehicle" },
      { "type": "DrivingAssist", "enabled": false }, { "type": "Car_Inputs_Custom", "tireMarks": "prefabs/marks.json" } ],
    "children": [
      { "name": "Gearbox", "components": [ { "type": "DriveForce" }, { "type": "Gearbox" } ] },
      { "name": "Engine", "components": [ { "type": "DriveForce" }, { "type": "GasMotor", "power": 0.6 } ] },
      { "name": "TireTrigger", "tag": "Player", "components": [ { "type": "BoxCollider", "is_trigger": true } ] } ] }
] })";

// The registry is built on the first call and shared by every level in the process. Being a
// function-local static, it outlives any loader constructed from it. The application's classes go
// in first, then the race types; a new component type used in the scene text has to be registered
// by one of the two.
inline const engine::ClassRegistry& classes() {
    static const engine::ClassRegistry registry = [] {
        engine::ClassRegistry r;
        app::add_all_classes(r);
        r.add<game::GameManager>()
            .add<game::Distance_Calculator>()
            .add<game::TriggerSystem>()
            .add<game::Needle_Rotate>()
            .add<game::OnCollision>()
            .add<game::RestrictTrigger>()
            .add<game::GameEndValues>()
            .add<game::GameEndingAnim>()
            .add<game::BoostCamera>()
            .add<game::HDK_CameraShake>()
            .add<game::RandomLerp>();
        return r;
    }();
    return registry;
}

// Puts the director's statics back to a known start. The two prompt flags and the two indices are
// written out beside Reset(), so their starting values do not depend on which fields Reset()
// covers.
inline void clear_blackboard() {
    game::GameManager::Reset();
    game::GameManager::Early_Prompt = game::GameManager::Get_Ready = false;
    game::GameManager::Car_Index = 0;
    game::GameManager::Enemy_Index = 0;
}

// Scenes "1", "Scene_0_Training" and "10", all the same level.
class RaceLevel {
public:
    // Members are already constructed when this body runs, but nothing is loaded yet, so the files
    // only have to exist before load(). The three scenes get identical text, which means a
    // difference between them in a test can come only from the name or the place in the scene
    // list.
    explicit RaceLevel(const LevelOptions& options = {}) {
        clear_blackboard();
        for (const char* name : {"1", "Scene_0_Training", "10"})
            content.write(std::string("scenes/") + name + ".json", level_scene(options));
        // These paths must match their users: the spawner's cars list names prefabs/car.json, and
        // the car's tireMarks field names prefabs/marks.json.
        content.write("prefabs/car.json", car_prefab);
        content.write("prefabs/marks.json", R"({ "objects": [ { "name": "TireMarks" } ] })");
        world.set_prefs(prefs.get());
    }
    // The body runs before the members are destroyed, so the static pointers are dropped while the
    // world that holds the director and the UI still exists. Otherwise the next test would start
    // with pointers into a dead level.
    ~RaceLevel() {
        clear_blackboard();
        game::GameManager::GM = nullptr;
        game::GameManager::UC = nullptr;
        game::UIController::UC = nullptr;
    }
    // A copy would make no sense here: loader and scenes are tied to this object's own world, and
    // a second destructor would clear the statics under the first level.
    RaceLevel(const RaceLevel&) = delete;
    RaceLevel& operator=(const RaceLevel&) = delete;

    // Loads the scene and runs its first frame (the director's set-up and first tick).
    void load(const std::string& name = "1") {
        // A failed ASSERT returns from load() alone, not from the calling test, which carries on
        // unless it checks for a fatal failure itself.
        std::string error;
        ASSERT_TRUE(scenes.load_now(name, error)) << error;
        // This relies on the director having put itself in GM by the time load_now returns, before
        // any frame has run. The raw pointer belongs to the scene just loaded and is fetched again
        // on the next load.
        director = game::GameManager::GM.get();
        ASSERT_NE(director, nullptr);
        frame();
    }
    void frame() { world.step(engine::Time::fixed_step); }
    void run(float seconds) {
        // Adding a half rounds to the nearest whole frame, so a quotient that float division
        // leaves at 24.9999 still gives 25 frames instead of 24. A time shorter than half a step
        // runs none.
        for (int i = 0, n = int(seconds / engine::Time::fixed_step + 0.5f); i < n; ++i) frame();
    }
    engine::GameObject& object(const std::string& path) {
        engine::GameObject* o = world.find(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // Reads the object's own switch and ignores its parents. As the scene is written,
    // UI/Meter/Rpm/Needle counts as active although its parent Rpm is off.
    bool active(const std::string& path) { return object(path).active_self(); }
    // Needs a successful load() first, since director is null until then.
    engine::GameObject* car() const { return director->Current_Car.get(); }
    // Raises GameStart and runs the frame that sees it.
    void start() {
        game::GameManager::GameStart = true;
        frame();
    }
    // A car's tagged collider enters the finish volume.
    void cross(engine::GameObject& car) {
        // With no physics to detect the overlap, the trigger message is delivered by hand, with
        // the finish line as receiver and the car's collider as the one entering. The spawned car
        // (tag Player) and Opponent0 (tag AI) can cross this way; Opponent1 has no collider on its
        // TireTrigger and stops at the assert.
        auto* line = object("FinishLine").get_component<game::TriggerSystem>();
        auto* collider = car.find_child("TireTrigger")->get_component<engine::Collider>();
        ASSERT_NE(collider, nullptr);
        engine::World::send_trigger_enter(*line, *collider);
    }

    // Declaration order matters: the loader is built from the world and the content mounts, and
    // the scene manager from the world and the loader, so each must come after what it uses.
    test::ContentDir content;
    engine::World world;
    // Held in memory, so saved values start empty for each level and nothing carries over between
    // tests.
    std::unique_ptr<engine::PrefStore> prefs = engine::PrefStore::open_in_memory();
    engine::SceneLoader loader{world, classes(), content.mounts()};
    // Positions count from zero. Boot fills the first, which puts scene "1" at position 1, while
    // "10" sits at position 3, so a name and its position can differ. The constructor writes no
    // file for Boot.
    engine::SceneManager scenes{world, loader, {"Boot", "1", "Scene_0_Training", "10"}};
    game::GameManager* director = nullptr;
};

}  // namespace race_test
