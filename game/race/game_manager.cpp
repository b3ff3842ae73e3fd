/*
 * Runs a race level from set-up to result. on_create spawns the player's car and picks the rival,
 * or refuses the level; on_start launches _Wait, which holds the cars and measures the track. Once
 * GameStart is set, on_frame calls Start_Input, which frees the cars and starts the clock. From
 * then on on_frame turns the flags raised by Car_Inputs_Custom into banners, boosts and prompts,
 * on_physics feeds the accelerator and the needle, and levelComplete or levelFail starts the
 * ending. The flags are static and outlive a level, so they have to be cleared between races.
 */
#include "game/race/game_manager.h"

#include "engine/animation/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/math/mathf.h"
#include "engine/math/number_format.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_manager.h"
#include "game/frontend/main_menu_controller.h"
#include "game/fx/null_safe.h"
#include "game/fx/random_lerp.h"
#include "game/race/ai_controller.h"
#include "game/race/car_inputs_custom.h"
#include "game/race/distance_calculator.h"
#include "game/race/drag_decay.h"
#include "game/race/gas_motor.h"
#include "game/race/trigger_system.h"
#include "game/cameras/boost_camera.h"
#include "game/race_ui/game_ending_anim.h"
#include "game/race_ui/ui_controller.h"
#include "sdk/analytics/analytics.h"
#include "sdk/effects/image_effects.h"
#include "sdk/tween/panel_tween.h"
#include "vehicle/camera/camera_follow.h"
#include "vehicle/chassis/driving_assist.h"
#include "vehicle/spawner/vehicle_spawner.h"

#include <algorithm>

namespace game {

namespace {

using Object = GameManager::Object;

void set_needle(const UIController& ui, const std::string& sprite) {
    if (ui.needle) ui.needle->sprite = sprite;
}

engine::Rigidbody* body_of(const Object& car) { return car ? car->get_component<engine::Rigidbody>() : nullptr; }

// Gives 0 when either end is missing, so a caller cannot tell that from two objects at the same
// spot.
float distance_between(const Object& a, const Object& b) {
    return (a && b) ? engine::distance(a->transform().position(), b->transform().position()) : 0.0f;
}

void set_animation_speed(const Object& holder, float speed) {
    if (auto* animator = holder ? holder->get_component<engine::Animator>() : nullptr) animator->speed = speed;
}

}  // namespace

// Routines are started by the names given here, as in start_routine("_Wait"), so a changed name
// must change at its callers too, Car_Inputs_Custom included where it uses its own list.
void GameManager::describe(engine::ClassBuilder<GameManager>& c) {
    c.field("uicontroller", &GameManager::uicontroller).required()
        .field("coinsWinText", &GameManager::coinsWinText)
        .field("Txt_Chapter", &GameManager::Txt_Chapter)
        .field("Txt_LvlDescription", &GameManager::Txt_LvlDescription)
        .field("Txt_Task", &GameManager::Txt_Task)
        .field("VM", &GameManager::VM).required()
        .field("target", &GameManager::target).required()
        .field("TotalGears", &GameManager::TotalGears)
        .field("Start_Acc", &GameManager::Start_Acc)
        .field("TireScreech", &GameManager::TireScreech).required()
        .field("Engine", &GameManager::Engine).required()
        .field("MainCamera", &GameManager::MainCamera).required()
        .field("Enemy_Cars", &GameManager::Enemy_Cars)
        .field("GivePlayerBoost", &GameManager::GivePlayerBoost)
        .field("GiveEnemyDrag", &GameManager::GiveEnemyDrag)
        .field("Drag_Value", &GameManager::Drag_Value)
        .field("Boost_Value", &GameManager::Boost_Value)
        .field("Destination", &GameManager::Destination).required()
        .field("Starting_Anim", &GameManager::Starting_Anim).required()
        .field("isToturial", &GameManager::isToturial)
        .field("shiftBlinker", &GameManager::shiftBlinker)
        .field("tireSmoke", &GameManager::tireSmoke)
        .field("levelFinishShashka", &GameManager::levelFinishShashka).required()
        .field("playerValues", &GameManager::playerValues)
        .field("opponentValues", &GameManager::opponentValues)
        .field("CurrentGear", &GameManager::CurrentGear)
        .field("Accelerate_Pressed", &GameManager::Accelerate_Pressed)
        .field("Perfect_Accelerate", &GameManager::Perfect_Accelerate)
        .field("currentAngle", &GameManager::currentAngle)
        .field("initialEnginePower", &GameManager::initialEnginePower)
        .field("startTime", &GameManager::startTime)
        .field("AI_Won", &GameManager::AI_Won)
        .method("levelComplete", &GameManager::levelComplete)
        .method("levelFail", &GameManager::levelFail)
        .method("Start_Input", &GameManager::Start_Input)
        .method("GearUp", &GameManager::GearUp)
        .method("GearDown", &GameManager::GearDown)
        .routine("_Wait", &GameManager::_Wait)
        .routine("Boost_Func", &GameManager::Boost_Func)
        .routine("LevelComplete_Co", &GameManager::LevelComplete_Co)
        .routine("LevelFail_Co", &GameManager::LevelFail_Co)
        .routine("waitForTutorialComplete", &GameManager::waitForTutorialComplete)
        .static_field("GM", &GM)
        .static_field("UC", &UC)
        .static_field("Car_Index", &Car_Index)
        .static_field("Enemy_Index", &Enemy_Index)
        .static_field("_target", &_target)
        .static_field("GameStart", &GameStart)
        .static_field("Update_Meter", &Update_Meter)
        .static_field("GameOver", &GameOver)
        .static_field("Give_Boost", &Give_Boost)
        .static_field("Early_Shift", &Early_Shift)
        .static_field("Perfect_Shift", &Perfect_Shift)
        .static_field("Late_Shift", &Late_Shift)
        .static_field("Get_Ready", &Get_Ready)
        .static_field("Early_Prompt", &Early_Prompt)
        .static_field("Perfect_Prompt", &Perfect_Prompt)
        .static_field("Late_Prompt", &Late_Prompt)
        .static_field("ChangeGear", &ChangeGear)
        .static_field("RatePopUpCounter", &RatePopUpCounter)
        .static_field("DontShowPop", &DontShowPop);
}

// These are static, so a new director does not bring them back to false by itself. Car_Index and
// Enemy_Index are left alone because on_create still needs them to choose the cars.
void GameManager::Reset() {
    GameOver = false;
    Give_Boost = false;
    Update_Meter = false;
    GameStart = false;
    Early_Shift = false;
    Perfect_Shift = false;
    Late_Shift = false;
    Perfect_Prompt = false;
    Late_Prompt = false;
    ChangeGear = false;
    TriggerSystem::Timer = false;
}

// ---- Static helpers -------------------------------------------------------------------------

namespace {
// Logs the name of the helper that was called and gives null, on which the helpers below do
// nothing. They can therefore be called from a scene without a race UI.
UIController* controller_for(std::string_view operation) {
    if (!GameManager::UC) engine::log::error("GameManager::{}: no in-race UI controller (UC)", operation);
    return GameManager::UC.get();
}
}  // namespace

// Moves Obj under the focus panel. Its former parent is not remembered, so a caller that wants Obj
// back in place must keep that parent and hand it to the two-argument RemoveFocus. A null Obj just
// shows the panel.
void GameManager::ChangeFoucs(engine::GameObject* Obj) {
    UIController* ui = controller_for("ChangeFoucs");
    if (!ui || !ui->FocusPanel) return;
    ui->FocusPanel->set_active(true);
    if (Obj) Obj->set_parent(ui->FocusPanel.get());
}

// Obj is not moved: if ChangeFoucs put it under the panel, it stays there and is hidden along with
// it.
void GameManager::RemoveFocus(engine::GameObject* /*Obj*/) {
    if (UIController* ui = controller_for("RemoveFocus")) set_active(ui->FocusPanel, false);
}

void GameManager::RemoveFocus(engine::GameObject* Obj, engine::GameObject* ParentObj) {
    UIController* ui = controller_for("RemoveFocus");
    if (!ui) return;
    set_active(ui->FocusPanel, false);
    if (Obj) Obj->set_parent(ParentObj);
}

void GameManager::Change_Task(const std::string& task) {
    if (UIController* ui = controller_for("Change_Task")) set_text(ui->Txt_Task, task);
}

void GameManager::AreaUnAvailable() {
    if (UIController* ui = controller_for("AreaUnAvailable")) ui->Restrict_();
}

// ---- Level set-up ---------------------------------------------------------------------------

void GameManager::on_create() {
    // Set at creation because AI_Controller looks up GM in its on_start and records nothing when
    // it finds none.
    GM = this;
    Update_Meter = false;
    GameOver = false;
    // A race left mid-way (pause, then the menu) would otherwise carry its running clock and
    // its shift prompts into this level's intro: the clock would count the countdown, and the
    // tutorial's change-gear hint would trip before the race has started.
    TriggerSystem::Timer = false;
    Early_Prompt = Perfect_Prompt = Late_Prompt = ChangeGear = false;
    // Waits and the race clock run on scaled time, so a scale left at 0 or slowed down would stall
    // or stretch the intro.
    world().time().scale = 1;
    // The CustomFollowAI drivers share _target and move it on from marker to marker, so each level
    // has to put it back to its own first one.
    _target = target;

    if (VM) {
        VM->spawn(Car_Index);
        // The spawner keeps this callback, so it holds a Ref that is tested at each call instead
        // of a bare pointer to the director.
        engine::Ref<GameManager> self = this;
        VM->on_top_speed = [self](float top_speed) {
            if (self) self->playerValues.top_Speed = top_speed;
        };
    }

    UC = uicontroller;
    if (UC) {
        set_text(UC->Txt_Chapter, Txt_Chapter);
        set_text(UC->Txt_LvlDescription, Txt_LvlDescription);
        set_text(UC->Txt_Task, Txt_Task);
    }

    if (!isToturial)
        for (const Object& car : Enemy_Cars) set_active(car, false);

    // Leaves before Enemy_Index is looked at, so any index will do here. Enemy_Car and
    // _Rigidbody_Enemy stay null, which is why the later steps test them.
    if (active_scene_name(world()) == "Scene_0_Training") return;  // a level without an opponent

    // With four cars listed, 0 to 3 pass if their slot is filled; -1, 4 or an empty slot refuses
    // the level. The range tests must come first, since they guard the indexing after them.
    if (Enemy_Index < 0 || Enemy_Index >= int(Enemy_Cars.size()) || !Enemy_Cars[std::size_t(Enemy_Index)]) {
        refuse_level();
        return;
    }
    Enemy_Car = Enemy_Cars[std::size_t(Enemy_Index)];
    Enemy_Car->set_parent(nullptr, true);
    Enemy_Car->set_active(true);
    _Rigidbody_Enemy = body_of(Enemy_Car);
    if (!_Rigidbody_Enemy) report_missing(*this, "Enemy_Cars[" + std::to_string(Enemy_Index) + "] Rigidbody");
}

// A race without its rival would be a free win: none is run, and the player is back in the menu.
void GameManager::refuse_level() {
    // on_start, Start_Input, levelComplete and levelFail test this flag, so a refused level gives
    // no intro, race or coins even if one of them is still called.
    refused_ = true;
    engine::log::error("GameManager on '{}': Enemy_Cars has no car at Enemy_Index {} (it lists {}); the level is "
                       "refused, back to the menu",
                       engine::path_of(game_object()), Enemy_Index, Enemy_Cars.size());
    if (auto* scenes = world().service<engine::SceneManager>()) scenes->load("Menu");
}

void GameManager::on_start() {
    if (refused_) return;  // on its way back to the menu: no intro, no start event
    check_scene();
    world().screen().width = 1024;
    world().screen().height = 576;
    world().screen().fullscreen = true;
    // Holds the intro animation still until _Wait sets its speed to 1 half a second later.
    set_animation_speed(Starting_Anim, 0);
    if (UC && UC->FadePanel)
        if (auto* tween = UC->FadePanel->get_component<sdk::PanelTween>()) tween->toggle();

    _DistanceCalculator = get_component<Distance_Calculator>();
    opponentValues.player_Name = MainMenuController::opponentName;
    if (MainCamera) motionBlur = MainCamera->get_component<sdk::MotionBlur>();

    // Started after _DistanceCalculator has been looked up, because _Wait hands it the cars and
    // their starting distances.
    start_routine("_Wait");

    if (auto* analytics = world().service<sdk::Analytics>()) {
        const std::string scene = active_scene_name(world());
        // Scene "3" sends "level:3Started", while scene "10" is reported as
        // "level:TutorialStarted".
        analytics->custom_event(scene == "10" ? std::string("level:TutorialStarted") : "level:" + scene + "Started");
    }
    set_text(coinsWinText, std::to_string(coinsToWin));
}

// The references marked required are checked when the scene loads; these are what they must
// carry, and the controller's references that only the director uses.
void GameManager::check_scene() const {
    // An unset holder is passed over in silence; the line is for a holder that exists but does not
    // carry what the director will look for on it.
    const auto lacks = [this](const Object& holder, bool found, std::string_view what) {
        if (holder && !found)
            engine::log::error("GameManager on '{}': '{}' has no {}", engine::path_of(game_object()),
                               engine::path_of(*holder), what);
    };
    if (MainCamera) {
        lacks(MainCamera, MainCamera->get_component<sdk::MotionBlur>(), "MotionBlur (MainCamera)");
        lacks(MainCamera, MainCamera->get_component<BoostCamera>(), "BoostCamera (MainCamera)");
        lacks(MainCamera, MainCamera->get_component_in_parents<RandomLerp>(), "RandomLerp (MainCamera or above)");
        // on_frame looks for CameraFollow exactly two levels above the camera, so another level
        // put in between would keep the follow camera from being switched on.
        const engine::GameObject* rig = MainCamera->parent() ? MainCamera->parent()->parent() : nullptr;
        if (!rig || !rig->get_component<vehicle::CameraFollow>())
            engine::log::error("GameManager on '{}': the grand-parent of MainCamera '{}' has no CameraFollow",
                               engine::path_of(game_object()), engine::path_of(*MainCamera));
    }
    // The second argument is worked out before lacks runs its own test, so the holder has to be
    // tested here as well.
    lacks(Starting_Anim, Starting_Anim && Starting_Anim->get_component<engine::Animator>(),
          "Animator (Starting_Anim)");
    lacks(levelFinishShashka, levelFinishShashka && levelFinishShashka->get_component<GameEndingAnim>(),
          "GameEndingAnim (levelFinishShashka)");
    lacks(TireScreech, TireScreech && TireScreech->get_component<engine::AudioSource>(), "AudioSource (TireScreech)");
    if (!get_component<Distance_Calculator>()) report_missing(*this, "Distance_Calculator on its own object");

    if (!UC) return;
    const UIController& ui = *UC;
    // Gear_Prompt and Toturial_level count as set outside a tutorial, so an ordinary level may
    // leave them out without an error line. The list only reports; the code that uses these
    // references tests them again.
    const std::pair<bool, std::string_view> ui_required[] = {
        {bool(ui.Txt_Chapter), "Txt_Chapter"},
        {bool(ui.Txt_LvlDescription), "Txt_LvlDescription"},
        {bool(ui.Txt_Task), "Txt_Task"},
        {bool(ui.Txt_TimerText), "Txt_TimerText"},
        {bool(ui.Start_Bar), "Start_Bar"},
        {bool(ui.Early_Obj), "Early_Obj"},
        {bool(ui.Perfect_Obj), "Perfect_Obj"},
        {bool(ui.Late_Obj), "Late_Obj"},
        {bool(ui.Get_Ready), "Get_Ready"},
        {bool(ui.Shift_Early_Prompt), "Shift_Early_Prompt"},
        {bool(ui.Shift_Perfect_Prompt), "Shift_Perfect_Prompt"},
        {bool(ui.Shift_Late_Prompt), "Shift_Late_Prompt"},
        {bool(ui.needle), "needle"},
        {bool(ui.Rpm_Needle), "Rpm_Needle"},
        {bool(ui.Rpm_Meter), "Rpm_Meter"},
        {bool(ui.Acceleromter_Needle), "Acceleromter_Needle"},
        {bool(ui.Acceleromter_Meter), "Acceleromter_Meter"},
        {bool(ui.PerfectPatch), "PerfectPatch"},
        {bool(ui.Gear_Prompt) || !isToturial, "Gear_Prompt"},
        {bool(ui.Toturial_level) || !isToturial, "Toturial_level"},
    };
    for (const auto& [set, field] : ui_required)
        if (!set) report_missing(ui, field);
    if (ui.FadePanel && !ui.FadePanel->get_component<sdk::PanelTween>())
        engine::log::error("UIController on '{}': FadePanel '{}' has no PanelTween",
                           engine::path_of(ui.game_object()), engine::path_of(*ui.FadePanel));
}

// Hands the cars over to the progress bars half a second into the level and holds them still until
// Start_Input lets them go. The delay also means that the race can start first, which
// race_started_ tells.
engine::Routine GameManager::_Wait() {
    co_await engine::wait_seconds(0.5f);
    set_animation_speed(Starting_Anim, 1);
    const Object car = VM ? VM->new_vehicle() : nullptr;
    // A race already started (Return during the intro) keeps its cars moving.
    const bool freeze = !race_started_;
    if (auto* body = body_of(car); body && freeze) body->set_kinematic(true);
    if (_DistanceCalculator) {
        _DistanceCalculator->PlayerCar = car;
        // This becomes the full length of the player's bar: Distance_Calculator divides the
        // remaining distance by it.
        _DistanceCalculator->Player_TotalDistance = distance_between(car, Destination);
    }
    if (_Rigidbody_Enemy && freeze) _Rigidbody_Enemy->set_kinematic(true);
    // With no EnemyCar handed over, Distance_Calculator treats the race as one without an
    // opponent.
    if (isToturial || !Enemy_Car || !_DistanceCalculator) co_return;
    _DistanceCalculator->EnemyCar = Enemy_Car;
    _DistanceCalculator->Enemy_TotalDistance = distance_between(Enemy_Car, Destination);
}

// ---- The race -------------------------------------------------------------------------------

void GameManager::Start_Input() {
    if (refused_) return;
    // Fetched before anything is switched on, so without a spawned car the clock stays off and the
    // rival stays held.
    Current_Car = VM ? VM->new_vehicle() : nullptr;
    if (!Current_Car) {
        engine::log::error("GameManager on '{}': Start_Input without a spawned car", engine::path_of(game_object()));
        return;
    }
    _Inputs = Current_Car->get_component<Car_Inputs_Custom>();
    if (!_Inputs) report_missing(*this, "Car_Inputs_Custom on the spawned car");
    // Starts both the race clock in on_frame and the progress bars in Distance_Calculator.
    TriggerSystem::Timer = true;
    race_started_ = true;

    if (auto* body = body_of(Current_Car)) {
        body->set_kinematic(false);
        body->set_drag(0);
    }
    if (_Rigidbody_Enemy) _Rigidbody_Enemy->set_kinematic(false);
    // The recorder starts out with raceCompleted true, so the rival's time counts from here and
    // leaves out the intro.
    if (!isToturial && Enemy_Car)
        if (auto* recorder = Enemy_Car->get_component<AI_Controller>()) recorder->raceCompleted = false;

    if (UC) {
        set_active(UC->Rpm_Meter, true);
        set_active(UC->Acceleromter_Meter, false);
        if (UC->Acceleromter_Needle) {
            // The rpm needle takes over the angle at which the launch needle stood, and
            // currentAngle keeps it as the starting point for drive_tachometer, so the needle does
            // not jump when the meters change.
            currentAngle = UC->Acceleromter_Needle->transform().euler_angles();
            if (UC->Rpm_Needle) UC->Rpm_Needle->transform().set_euler_angles(currentAngle);
        }
    }
    Update_Meter = true;

    _Motor = Current_Car->get_component_in_children<GasMotor>();
    // Must be read before the power is changed below: Car_Inputs_Custom::Give_Boost puts this
    // value back when a boost ends.
    if (_Motor) initialEnginePower = _Motor->power;
    if (auto* assist = Current_Car->get_component<vehicle::DrivingAssist>()) assist->set_enabled(true);
    if (UC) set_needle(*UC, UC->needle_blue);

    // A perfect launch is rewarded like a perfect shift, with a boost and tire marks. The flag is
    // cleared at once so that it counts for one start.
    if (Perfect_Accelerate) {
        if (_Motor) _Motor->power = 1;
        Give_Boost = true;
        Perfect_Accelerate = false;
        if (_Inputs) _Inputs->start_routine("_tireScreech");
    } else if (_Motor) {
        _Motor->power = initialEnginePower;
    }

    if (auto* trigger = Current_Car->find_child("TireTrigger")) trigger->set_active(false);
    if (Enemy_Car)
        if (auto* trigger = Enemy_Car->find_child("TireTrigger")) trigger->set_active(false);

    if (MainCamera)
        if (auto* wander = MainCamera->get_component_in_parents<RandomLerp>()) wander->startLerp();
}

void GameManager::on_frame() {
    // A speed figure of 150 gives a blur of 0.5, and a standing car gives none.
    if (VM && motionBlur) motionBlur->amount = VM->speed_figure() / 300;

    // Comes before the boost check below, so a boost earned at the launch is granted in this same
    // frame, when Start_Input has already found _Motor and _Inputs.
    if (GameStart) {
        if (MainCamera && MainCamera->parent() && MainCamera->parent()->parent())
            if (auto* follow = MainCamera->parent()->parent()->get_component<vehicle::CameraFollow>())
                follow->set_enabled(true);
        set_active(Engine, false);
        set_active(TireScreech, true);
        if (UC) set_active(UC->Start_Bar, false);
        Start_Input();
        GameStart = false;
    }

    if (UC) show_banners();
    if (Give_Boost) grant_boost();
    if (UC) show_prompts();

    // Timer is off during the intro, so the countdown does not count towards the race time.
    if (TriggerSystem::Timer) {
        startTime += world().time().frame_delta;
        const std::string text = FormatTime(startTime);
        if (UC) set_text(UC->Txt_TimerText, text);
    }
}

void GameManager::show_banners() {
    const UIController& ui = *UC;
    if (Get_Ready) {
        // Gives way to an early verdict still on screen. The flag is cleared either way, and
        // Car_Inputs_Custom works it out again each frame.
        if (!showing(ui.Early_Obj)) set_active(ui.Get_Ready, true);
        Get_Ready = false;
    }
    // One verdict banner a frame: the others wait for the next frames.
    const auto show = [](bool& flag, const Object& banner) {
        // The flag is used up even when its banner is already showing, so a second early shift
        // during the first one's banner does not open it again later.
        if (!showing(banner)) set_active(banner, true);
        flag = false;
    };
    // When several verdicts wait, early goes first, then perfect, then late; a flag not reached
    // stays set and is shown in a later frame.
    if (Early_Shift)
        show(Early_Shift, ui.Early_Obj);
    else if (Perfect_Shift)
        show(Perfect_Shift, ui.Perfect_Obj);
    else if (Late_Shift)
        show(Late_Shift, ui.Late_Obj);
}

// Carries out a boost for both sides: drag on the rival if GiveEnemyDrag is set, more power for
// the player if GivePlayerBoost is set. The boost input and the camera effect follow in either
// case.
void GameManager::grant_boost() {
    if (GiveEnemyDrag) {
        if (_Rigidbody_Enemy) _Rigidbody_Enemy->set_drag(Drag_Value);
        start_routine("Boost_Func");
    }
    if (GivePlayerBoost && _Motor) _Motor->power = Boost_Value;
    // This routine on the car also ends the boost: after one second it restores the power raised
    // just above.
    if (_Inputs) _Inputs->start_routine("Give_Boost");
    if (auto* boost = MainCamera ? MainCamera->get_component<BoostCamera>() : nullptr) boost->StartBoost();
    Give_Boost = false;
}

void GameManager::show_prompts() {
    const UIController& ui = *UC;
    // In top gear there is nothing left to shift to, so no prompt opens: with 5 gears, gear 4
    // still gets prompts and gear 5 does not. Closing a prompt does not depend on this.
    const bool below_top = CurrentGear < TotalGears;

    if (Perfect_Prompt && below_top) {
        // Shows the hint once, at the first perfect window of the tutorial. Clearing isToturial
        // also changes what other code sees, as Distance_Calculator reads it at each tick.
        if (isToturial && ChangeGear) {
            set_active(ui.Gear_Prompt, true);
            ChangeGear = false;
            isToturial = false;
        }
        if (!showing(ui.Shift_Perfect_Prompt)) {
            set_needle(ui, ui.needle_green);
            set_active(ui.Shift_Perfect_Prompt, true);
            set_active(shiftBlinker, true);
        }
    } else if (!Perfect_Prompt && showing(ui.Shift_Perfect_Prompt)) {
        // Reached when the pitch has left the window, so a prompt still open on reaching top gear
        // stays up until then.
        set_active(ui.Shift_Perfect_Prompt, false);
        set_active(shiftBlinker, false);
    }

    // The needle picture changes only when a prompt opens. Closing one leaves the needle as it is
    // until the next prompt or a gear change sets it.
    const auto prompt = [&](bool state, const Object& shown, const std::string& needle_sprite) {
        if (state && !showing(shown) && below_top) {
            set_needle(ui, needle_sprite);
            set_active(shown, true);
        } else if (!state && showing(shown)) {
            set_active(shown, false);
        }
    };
    prompt(Early_Prompt, ui.Shift_Early_Prompt, ui.needle_blue);
    prompt(Late_Prompt, ui.Shift_Late_Prompt, ui.needle_red);
}

// Also stores the time in playerValues, so the recorded race time is the last one formatted for
// the display. A call with some other time would overwrite it.
std::string GameManager::FormatTime(float time) {
    playerValues.race_Time = time;
    return race_time_text(time);
}

void GameManager::on_physics() {
    // Writes the pedal state again at each tick, so with Start_Acc set, an Acc_Down or Acc_Up
    // called from elsewhere lasts until the next tick at most.
    if (Start_Acc && _Inputs) {
        if (Accelerate_Pressed)
            _Inputs->Acc_Down();
        else
            _Inputs->Acc_Up();
    }
    if (Update_Meter) drive_tachometer();
}

void GameManager::drive_tachometer() {
    const float step = engine::Time::fixed_step;
    const float pitch = (_Inputs && _Inputs->Engine) ? _Inputs->Engine->engine_pitch : 0.0f;
    currentAngle.x = engine::lerp_angle(currentAngle.x, 0, step);
    currentAngle.y = engine::lerp_angle(currentAngle.y, 0, step);
    // A pitch of 0.7 aims the needle at -56 degrees. It covers a tenth of the remaining angle per
    // tick, so from 0 it first moves to -5.6 and then slows as it gets closer.
    currentAngle.z = engine::lerp_angle(currentAngle.z, pitch * 8 * -10, 0.1f);
    if (!UC) return;
    if (UC->Rpm_Needle) UC->Rpm_Needle->transform().set_euler_angles(currentAngle);
    if (UC->PerfectPatch && _Inputs)
        UC->PerfectPatch->transform().set_euler_angles({0, 0, _Inputs->Early_Shift_Value * -8});
}

engine::Routine GameManager::Boost_Func() {
    // At the default interval of 0.25 s, a rival's drag of 0.2 is gone after about four steps, or
    // one second.
    return drag_decay(*this, "Boost_Func", _Rigidbody_Enemy, {.step = 0.05f});
}

void GameManager::GearUp() {
    // Before the race there is no car to shift, so a tap uses up no gear.
    if (CurrentGear >= TotalGears || !_Inputs) return;
    if (UC) set_needle(*UC, UC->needle_blue);
    ++CurrentGear;
    if (_Inputs) _Inputs->GearUp();
    // A shift brings the clock back to normal speed, whatever had slowed it.
    world().time().scale = 1;
}

void GameManager::GearDown() {
    if (UC) set_needle(*UC, UC->needle_blue);
    if (_Inputs) _Inputs->GearDown();
}

// ---- The end of the race --------------------------------------------------------------------

void GameManager::levelComplete(float wait) {
    if (refused_) return;
    start_routine("LevelComplete_Co", wait);
    // Paid at once and not when the panel opens, so leaving during the ending does not lose the
    // coins. An unset coinsWinText means that nothing is paid.
    if (auto* prefs = world().prefs()) pay_win_coins(*prefs, bool(coinsWinText), coinsToWin);
}

void GameManager::levelFail(float wait) {
    if (refused_) return;
    start_routine("LevelFail_Co", wait);
}

// Picture 0 is used for a win and for the tutorial, 1 for a loss. The panel goes to the banner
// script, and without a banner object nothing happens.
void GameManager::show_end_banner(int picture, const Object& panel) {
    if (!levelFinishShashka) return;
    if (auto* banner = levelFinishShashka->get_component<GameEndingAnim>()) {
        banner->changePic(picture);
        banner->levelComplete = panel;
    }
    // Switched on last, so the banner already has its picture and panel when it appears.
    levelFinishShashka->set_active(true);
}

// Shows the banner after 2 seconds and calls the controller's LevelComplete after 7. UC is tested
// again after each wait, since the controller may be gone by then.
engine::Routine GameManager::LevelComplete_Co(float /*wait*/) {
    co_await engine::wait_seconds(2);
    show_end_banner(0, UC ? UC->Level_Complete : nullptr);
    co_await engine::wait_seconds(5);
    if (UC) UC->LevelComplete();
}

engine::Routine GameManager::LevelFail_Co(float /*wait*/) {
    co_await engine::wait_seconds(2);
    show_end_banner(1, UC ? UC->Level_Fail : nullptr);
    co_await engine::wait_seconds(5);
    if (UC) UC->LevelFail();
}

// Follows the same timing as a won level, but ends by opening the tutorial panel itself and pays
// no coins.
engine::Routine GameManager::waitForTutorialComplete() {
    engine::log::info("just got here");
    co_await engine::wait_seconds(2);
    show_end_banner(0, UC ? UC->Toturial_level : nullptr);
    co_await engine::wait_seconds(5);
    if (UC) set_active(UC->Toturial_level, true);
}

// ---- Free helpers ---------------------------------------------------------------------------

std::string race_time_text(float time) {
    // Whole minutes are dropped: 75.25 s is written as "15 : 25".
    const int seconds = engine::truncate_to_int(time) % 60;
    float hundredths = engine::float_remainder(time * 100, 100);
    // Keeps a remainder such as 99.6 from being rounded up to three digits; it is written as 00.
    if (hundredths > 99) hundredths = 0;
    return engine::format_00(float(seconds)) + " : " + engine::format_00(hundredths);
}

std::string active_scene_name(const engine::World& world) {
    // Without a scene manager the name is empty, which matches neither the training scene nor a
    // level number in complete_level.
    const auto* scenes = world.service<engine::SceneManager>();
    return scenes ? scenes->active_name() : std::string();
}

void report_missing(const engine::Component& script, std::string_view field) {
    // Only writes the log line; the caller decides whether to go on without the reference, as
    // Start_Input does, or to return.
    engine::log::error("{} on '{}': {} is not set", script.info().name, engine::path_of(script.game_object()), field);
}

}  // namespace game
