#pragma once
// GameManager: the race director of a level, and the race blackboard its static fields
// form. The statics live for the process (scene loads keep them); a one-shot flag is raised
// by its producer and cleared by its single consumer, a state flag is only overwritten by
// its producers.
//
// The director spawns the chosen car, places the chosen opponent, freezes both through the
// intro, starts the race when the countdown says so, runs the clock and the tachometer, turns
// the blackboard's signals into banners, prompts and boosts, and plays the end sequence once
// the finish line has decided the race.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/math/vec.h"
#include "engine/ui/text.h"
#include "game/progress/progress.h"
#include "game/race/racer_values.h"

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Rigidbody;
}
namespace sdk {
class MotionBlur;
}
namespace vehicle {
class VehicleSpawner;
}

namespace game {

class UIController;
class Car_Inputs_Custom;
class GasMotor;
class Distance_Calculator;

class GameManager final : public engine::Component {
public:
    static constexpr std::string_view class_name = "GameManager";
    static void describe(engine::ClassBuilder<GameManager>& c);

    static inline engine::Ref<GameManager> GM;       // the race director of the running level
    static inline engine::Ref<UIController> UC;      // its in-race UI controller
    static inline int Car_Index = 0;                 // the player's chosen car
    static inline int Enemy_Index = 0;               // the opponent among the level's opponent cars
    static inline engine::Ref<engine::GameObject> _target;  // where the follow driver heads
    static inline bool GameStart = false;            // one-shot: the countdown is over
    static inline bool Update_Meter = false;         // the race runs: needle follows, wheels test ground
    static inline bool GameOver = false;             // the player has crossed the finish line
    static inline bool Give_Boost = false;           // one-shot: grant a boost
    static inline bool Early_Shift = false;          // one-shot verdicts of an up-shift
    static inline bool Perfect_Shift = false;
    static inline bool Late_Shift = false;
    static inline bool Get_Ready = false;            // one-shot: pitch in the get-ready band
    static inline bool Early_Prompt = false;         // state: pitch just below, inside, above the window
    static inline bool Perfect_Prompt = false;
    static inline bool Late_Prompt = false;
    static inline bool ChangeGear = false;           // pitch has been in the window since last cleared
    static inline int RatePopUpCounter = 0;          // level starts since the rate prompt was considered
    static inline bool DontShowPop = false;          // the player declined the rate prompt

    // Before a restart: clears the banners' one-shot flags, the prompts and the race clock.
    // The player's menu choices (car, opponent) stay.
    static void Reset();

    // Tutorial steps and scene bindings. Each needs the in-race UI controller (UC).
    static void ChangeFoucs(engine::GameObject* Obj);  // focus panel on, Obj moved under it
    static void RemoveFocus(engine::GameObject* Obj);
    static void RemoveFocus(engine::GameObject* Obj, engine::GameObject* ParentObj);
    static void Change_Task(const std::string& task);
    static void AreaUnAvailable();  // the restricted-area prompt

    // The finish line's verdict: the end sequence, and for a win the coins at once.
    void levelComplete(float wait);
    void levelFail(float wait);
    // Releases the cars and starts the clock; a launch needle in its window gives a boost.
    void Start_Input();
    // Up-shifts past the top gear are ignored; a down-shift does not give one back.
    void GearUp();
    void GearDown();
    // Stores `time` as the player's race time and returns the clock text.
    std::string FormatTime(float time);

    // Start_Input has released the cars: the countdown and the intro freeze are over.
    bool race_started() const { return race_started_; }
    // The level was refused when it loaded (its rival index names no rival): it races,
    // pays and unlocks nothing, and the game goes back to the menu.
    bool refused() const { return refused_; }

    engine::Routine _Wait();
    engine::Routine Boost_Func();
    engine::Routine LevelComplete_Co(float wait);
    engine::Routine LevelFail_Co(float wait);
    engine::Routine waitForTutorialComplete();

    using Object = engine::Ref<engine::GameObject>;

    // Scene fields.
    engine::Ref<UIController> uicontroller;
    engine::Ref<engine::Text> coinsWinText;  // optional: a level pays coins only with it
    std::string Txt_Chapter, Txt_LvlDescription, Txt_Task;
    engine::Ref<vehicle::VehicleSpawner> VM;
    Object target;
    int TotalGears = 5;
    bool Start_Acc = false;
    Object TireScreech, Engine;
    Object MainCamera;  // motion blur and boost camera on it, camera follow on its grand-parent
    std::vector<Object> Enemy_Cars;
    bool GivePlayerBoost = false, GiveEnemyDrag = false;
    float Drag_Value = 0.25f;
    float Boost_Value = 0.25f;
    Object Destination;
    Object Starting_Anim;
    bool isToturial = false;  // also the show-once switch of the change-gear hint
    Object shiftBlinker;      // optional
    Object tireSmoke;         // optional
    Object levelFinishShashka;
    racerValues playerValues;
    racerValues opponentValues;

    // Working state.
    int coinsToWin = coins_to_win;
    Object Current_Car;
    engine::Ref<Car_Inputs_Custom> _Inputs;
    int CurrentGear = 1;
    bool Accelerate_Pressed = false;  // the accelerator button is held
    bool Perfect_Accelerate = false;  // the launch needle is in its window
    engine::Vec3 currentAngle;        // the tachometer needle's Euler angles
    Object Enemy_Car;
    engine::Ref<engine::Rigidbody> _Rigidbody_Enemy;
    engine::Ref<GasMotor> _Motor;
    float initialEnginePower = 0;  // the engine power a boost returns to
    float startTime = 0;           // race clock, seconds
    engine::Ref<Distance_Calculator> _DistanceCalculator;
    bool AI_Won = false;  // the opponent crossed the line
    engine::Ref<sdk::MotionBlur> motionBlur;

protected:
    void on_create() override;
    void on_start() override;
    void on_frame() override;
    void on_physics() override;

private:
    void check_scene() const;
    void show_banners();
    void show_prompts();
    void grant_boost();
    void drive_tachometer();
    void show_end_banner(int picture, const Object& panel);
    void refuse_level();

    bool race_started_ = false;
    bool refused_ = false;
};

// The race clock text: whole seconds modulo 60 and hundredths, two digits each, joined by
// " : ". Minutes are dropped, and hundredths above 99 read 00.
std::string race_time_text(float time);

// The name of the running scene, or "" in a world without a scene manager.
std::string active_scene_name(const engine::World& world);

// A scene reference the script needs and the scene lacks: one error line naming the
// script, its object and the field.
void report_missing(const engine::Component& script, std::string_view field);

}  // namespace game
