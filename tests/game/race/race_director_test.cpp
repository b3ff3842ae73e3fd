/*
 * Takes the race director through a level: set-up, intro pause, start, gear changes and the end
 * sequence, with checks on cars, interface, statics and saved progress. The fixture's load()
 * switches the engine model off so that a test can dictate the pitch, while tests that need scene
 * options build a RaceLevel of their own. Tests move time on with frame() and run(), and checks
 * just before and just after a moment, such as 1.9 s and 2.1 s, bracket an event due between them.
 */
#include "tests/game/race/race_level.h"

#include "engine/animation/animator.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/image.h"
#include "game/frontend/main_menu_controller.h"
#include "game/race/ai_controller.h"
#include "game/race/car_inputs_custom.h"
#include "game/race/gas_motor.h"
#include "game/progress/pref_keys.h"
#include "sdk/analytics/analytics.h"
#include "sdk/effects/image_effects.h"
#include "tests/support/error_log.h"
#include "vehicle/camera/camera_follow.h"
#include "vehicle/chassis/vehicle.h"
#include "vehicle/chassis/driving_assist.h"
#include "vehicle/drivetrain/gearbox.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using game::GameManager;
using race_test::RaceLevel;

class RaceDirectorTest : public ::testing::Test {
protected:
    // opponentName is static, so a name set by one test would otherwise show up in the next.
    void TearDown() override { game::MainMenuController::opponentName.clear(); }

    // The engine model is held still so that the tests set the engine pitch.
    void load(const std::string& scene = "1") {
        level.load(scene);
        // The car is spawned while the level loads, so the motor can be looked up only after
        // load() and not when the fixture is built.
        for (auto* root : level.world.roots())
            if (root->name() == "Car") motor = root->get_component_in_children<game::GasMotor>();
        ASSERT_NE(motor, nullptr);
        motor->set_enabled(false);
    }
    void pitch(float p) {
        motor->engine_pitch = p;
        level.frame();  // the driver input publishes its prompts
        level.frame();  // the director shows them
    }
    const engine::Rigidbody& body(engine::GameObject* o) { return *o->get_component<engine::Rigidbody>(); }

    RaceLevel level;
    game::GasMotor* motor = nullptr;
};

TEST_F(RaceDirectorTest, SetUpSpawnsTheCarPlacesTheChosenOpponentAndFreezesBothAfterTheIntroPause) {
    // Both statics have to be set before load(), because set-up picks the opponent and copies the
    // name while the level loads.
    GameManager::Enemy_Index = 1;
    game::MainMenuController::opponentName = "Rival";
    load();
    GameManager& d = *level.director;
    ASSERT_TRUE(d.Enemy_Car);
    EXPECT_EQ(d.Enemy_Car->name(), "Opponent1");
    // The chosen car is taken out of the Opponents group and becomes a root object, while the
    // other one stays inactive in the group.
    EXPECT_EQ(d.Enemy_Car->parent(), nullptr);
    EXPECT_TRUE(d.Enemy_Car->active_self());
    EXPECT_FALSE(level.active("Opponents/Opponent0"));
    EXPECT_EQ(GameManager::_target.get(), &level.object("Target"));
    EXPECT_EQ(level.object("UI/Chapter").get_component<engine::Text>()->text, "Chapter 1");
    EXPECT_EQ(level.object("UI/Task").get_component<engine::Text>()->text, "Win");
    EXPECT_EQ(level.object("UI/Coins").get_component<engine::Text>()->text, "200");
    EXPECT_EQ(d.opponentValues.player_Name, "Rival");
    EXPECT_EQ(level.world.screen().width, 1024);
    EXPECT_EQ(level.world.screen().height, 576);
    EXPECT_TRUE(level.world.screen().fullscreen);
    auto* intro = level.object("Intro").get_component<engine::Animator>();
    // The intro animation is held at speed 0 during the pause and runs at 1 once the pause is
    // over.
    EXPECT_EQ(intro->speed, 0);

    level.run(0.5f);
    EXPECT_EQ(intro->speed, 1);
    engine::GameObject* car = level.world.find("Car");
    // Kinematic bodies ignore forces, so neither car can move before the start.
    EXPECT_TRUE(body(car).is_kinematic);
    EXPECT_TRUE(body(d.Enemy_Car.get()).is_kinematic);
    const auto& bars = *d._DistanceCalculator;
    EXPECT_EQ(bars.PlayerCar.get(), car);
    EXPECT_FLOAT_EQ(bars.Player_TotalDistance, 400);
    EXPECT_EQ(bars.EnemyCar.get(), d.Enemy_Car.get());
    // Distance is measured in a straight line, so the 3 units sideways count as well: √(9 +
    // 152100) ≈ 390.01.
    EXPECT_FLOAT_EQ(bars.Enemy_TotalDistance, std::sqrt(3.0f * 3 + 390.0f * 390));
}

TEST_F(RaceDirectorTest, TrainingSceneHasNoOpponentAndMeasuresNone) {
    load("Scene_0_Training");
    // An empty Enemy_Car is a valid state in this scene, unlike with a bad index, and the race has
    // to run without it.
    EXPECT_FALSE(level.director->Enemy_Car);
    EXPECT_FALSE(level.active("Opponents/Opponent0"));
    EXPECT_FALSE(level.active("Opponents/Opponent1"));
    level.run(0.5f);
    EXPECT_FALSE(level.director->_DistanceCalculator->EnemyCar);
    level.start();  // and the race starts without one
    EXPECT_TRUE(game::TriggerSystem::Timer);
}

// No rival to beat: the level is refused rather than raced for a free win.
TEST_F(RaceDirectorTest, AnOpponentIndexOutsideTheListRefusesTheLevel) {
    GameManager::Enemy_Index = 7;
    // The log has to exist before load(), since the refusal is reported while the level loads.
    test::ErrorLog errors;
    load();
    EXPECT_TRUE(level.director->refused());
    EXPECT_FALSE(level.director->Enemy_Car);
    ASSERT_FALSE(errors.lines.empty());
    EXPECT_NE(errors.lines[0].find("Enemy_Index 7"), std::string::npos) << errors.lines[0];
    EXPECT_NE(errors.lines[0].find("refused"), std::string::npos) << errors.lines[0];
    level.start();
    EXPECT_FALSE(game::TriggerSystem::Timer);
    level.director->levelComplete(0);
    // 8 s goes past the end panel's 7 s, so any reward or unlock from the refused level would have
    // been written by now.
    level.run(8);
    EXPECT_FALSE(level.prefs->has_key(game::keys::CoinsGame));
    EXPECT_FALSE(level.prefs->has_key(game::keys::LevelsUnlocked));
    EXPECT_FALSE(level.active("UI/LevelComplete"));
}

TEST(RaceDirectorScene, AMissingRequiredReferenceFailsTheLoadNamingIt) {
    RaceLevel level;
    std::string scene = race_test::level_scene({});
    // If the text weren't in the scene, find() would give npos and erase() would throw, so the
    // test can't pass on an unchanged scene.
    scene.erase(scene.find(R"("VM": "Spawner",)"), std::string(R"("VM": "Spawner",)").size());
    level.content.write("scenes/1.json", scene);
    std::string error;
    EXPECT_FALSE(level.scenes.load_now("1", error));
    EXPECT_NE(error.find("scenes/1.json: Director: GameManager.VM: required reference is not set"), std::string::npos)
        << error;
}

TEST_F(RaceDirectorTest, StartReleasesTheCarsSwapsTheMetersAndStartsTheClock) {
    load();
    level.run(0.5f);
    // The launch needle's angle is what the start hands over to currentAngle. −30 is read back as
    // 330, because the angles come back in the range from 0 to 360.
    level.object("UI/Meter/Launch/Needle").transform().set_euler_angles({0, 0, -30});
    level.start();
    GameManager& d = *level.director;
    engine::GameObject* car = level.car();
    ASSERT_NE(car, nullptr);
    EXPECT_FALSE(body(car).is_kinematic);
    EXPECT_EQ(body(car).drag, 0);
    EXPECT_FALSE(body(d.Enemy_Car.get()).is_kinematic);
    EXPECT_FALSE(d.Enemy_Car->get_component<game::AI_Controller>()->raceCompleted);
    // GameStart is a one-shot flag: the director lowers it once it has acted on it.
    EXPECT_FALSE(GameManager::GameStart);
    EXPECT_TRUE(GameManager::Update_Meter);
    EXPECT_TRUE(game::TriggerSystem::Timer);
    EXPECT_TRUE(level.active("UI/Meter/Rpm"));
    EXPECT_FALSE(level.active("UI/Meter/Launch"));
    EXPECT_NEAR(d.currentAngle.z, 330, 1e-3);
    EXPECT_FALSE(level.active("EngineSound"));
    EXPECT_TRUE(level.active("TireScreech"));
    EXPECT_FALSE(level.active("UI/StartBar"));
    EXPECT_TRUE(level.object("Rig").get_component<vehicle::CameraFollow>()->enabled());
    EXPECT_TRUE(car->get_component<vehicle::DrivingAssist>()->enabled());
    EXPECT_FALSE(car->find_child("TireTrigger")->active_self());
    EXPECT_FALSE(d.Enemy_Car->find_child("TireTrigger")->active_self());
    EXPECT_TRUE(level.object("Rig/Mount").get_component<game::RandomLerp>()->isLerping);
    // A start without a perfect launch leaves the motor at 0.6 of its power; the perfect launch in
    // the next test gives 1.
    EXPECT_FLOAT_EQ(d.initialEnginePower, 0.6f);
    EXPECT_FLOAT_EQ(motor->power, 0.6f);
    EXPECT_FALSE(GameManager::Give_Boost);

    level.run(1);
    EXPECT_NEAR(d.startTime, 1.02f, 1e-4);  // the start frame counts too
    EXPECT_FLOAT_EQ(d.playerValues.race_Time, d.startTime);
    EXPECT_EQ(level.object("UI/Timer").get_component<engine::Text>()->text, game::race_time_text(d.startTime));
}

TEST_F(RaceDirectorTest, PerfectLaunchGivesFullPowerAndOneBoost) {
    load();
    level.director->Perfect_Accelerate = true;
    // The flag is raised by hand and one frame follows, so the checks see exactly what that frame
    // did.
    GameManager::GameStart = true;
    level.frame();
    auto* inputs = level.director->_Inputs.get();
    ASSERT_NE(inputs, nullptr);
    EXPECT_FLOAT_EQ(motor->power, 1);
    EXPECT_FALSE(level.director->Perfect_Accelerate);
    EXPECT_FALSE(GameManager::Give_Boost);  // granted in the same frame
    // Give_Boost is already false again, so the running coroutines, one on the driver input and
    // one on the camera, are the evidence that the boost was given.
    EXPECT_EQ(level.world.scheduler().running(*inputs, "Give_Boost"), 1);
    auto* boost = level.object("Rig/Mount/MainCamera").get_component<game::BoostCamera>();
    EXPECT_EQ(level.world.scheduler().running(*boost, "_Wait"), 1);
}

TEST_F(RaceDirectorTest, GameStartTwiceTakesThePowerOfThatMomentAsInitial) {
    load();
    level.director->Perfect_Accelerate = true;
    level.start();
    // The first start used up the perfect launch, so the second is an ordinary one. It takes the
    // power it finds, 0.9, as the initial value and leaves it in place.
    motor->power = 0.9f;
    level.start();
    EXPECT_FLOAT_EQ(level.director->initialEnginePower, 0.9f);
    EXPECT_FLOAT_EQ(motor->power, 0.9f);
}

TEST_F(RaceDirectorTest, UpShiftsAtTheTopGearAreIgnoredAndDownShiftsGiveNoneBack) {
    load();
    level.start();
    auto* gearbox = level.car()->get_component_in_children<vehicle::Gearbox>();
    level.world.time().scale = 0;  // a tutorial hint froze the game
    // Four of the six calls shift, taking the gearbox from first to fourth above first. The last
    // two find CurrentGear at 5 and do nothing. The first call also sets the time scale back to 1.
    for (int i = 0; i < 6; ++i) level.director->GearUp();
    EXPECT_EQ(level.world.time().scale, 1);
    EXPECT_EQ(level.director->CurrentGear, 5);
    EXPECT_EQ(gearbox->gear(), vehicle::Gearbox::first_gear + 4);
    // GearDown() lowers the gearbox but not CurrentGear. The director still counts 5, so the
    // GearUp() after it is ignored and the gearbox stays one gear lower.
    const int judged = gearbox->gear();
    level.director->GearDown();
    EXPECT_EQ(level.director->CurrentGear, 5);
    level.director->GearUp();
    EXPECT_EQ(gearbox->gear(), judged - 1);
}

TEST_F(RaceDirectorTest, VerdictBannersShowOnePerFrameEarlyFirst) {
    load();
    // All three are raised together to show the order: each frame uses up one flag, and a banner
    // already shown stays up while the next appears.
    GameManager::Early_Shift = GameManager::Perfect_Shift = GameManager::Late_Shift = true;
    const char* banners[] = {"UI/Early", "UI/Perfect", "UI/Late"};
    for (int shown = 1; shown <= 3; ++shown) {
        level.frame();
        for (int i = 0; i < 3; ++i) EXPECT_EQ(level.active(banners[i]), i < shown) << banners[i] << " frame " << shown;
    }
    EXPECT_FALSE(GameManager::Early_Shift || GameManager::Perfect_Shift || GameManager::Late_Shift);
}

class GetReadyTest : public RaceDirectorTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GetReadyTest, GetReadyShowsUnlessTheEarlyBannerShows) {
    const bool early_banner = GetParam();
    load();
    level.object("UI/Early").set_active(early_banner);
    GameManager::Get_Ready = true;
    // The director consumes the flag before the driver input writes it again.
    level.frame();
    EXPECT_EQ(level.active("UI/GetReady"), !early_banner);
    // The flag is used up even when the early banner keeps the prompt hidden, so the prompt
    // doesn't pop up late.
    EXPECT_FALSE(GameManager::Get_Ready);
}

INSTANTIATE_TEST_SUITE_P(EarlyBanner, GetReadyTest, ::testing::Bool());

TEST_F(RaceDirectorTest, ShiftWindowPromptsFollowThePitchBelowTheTopGear) {
    load();
    level.start();
    auto* needle = level.object("UI/Meter/Needle").get_component<engine::Image>();
    // One pitch is tried for each zone: 0.8 perfect, 0.67 early, 0.9 late and 0.3 below them all.
    // Each step also checks that the prompt of the zone before is gone.
    pitch(0.8f);
    EXPECT_TRUE(level.active("UI/ShiftPerfect"));
    EXPECT_EQ(needle->sprite, "needle_green");
    pitch(0.67f);
    EXPECT_FALSE(level.active("UI/ShiftPerfect"));
    EXPECT_TRUE(level.active("UI/ShiftEarly"));
    EXPECT_EQ(needle->sprite, "needle_blue");
    pitch(0.9f);
    EXPECT_FALSE(level.active("UI/ShiftEarly"));
    EXPECT_TRUE(level.active("UI/ShiftLate"));
    EXPECT_EQ(needle->sprite, "needle_red");
    pitch(0.3f);
    EXPECT_FALSE(level.active("UI/ShiftLate"));

    // In the top gear there is nothing to shift to, so the pitch that opened the window above
    // shows no prompt.
    level.director->CurrentGear = level.director->TotalGears;
    pitch(0.8f);
    EXPECT_FALSE(level.active("UI/ShiftPerfect"));
}

TEST(TutorialDirector, ChangeGearHintShowsAtTheFirstOpenWindowOnly) {
    RaceLevel level({.tutorial = true});
    level.load("10");
    game::GasMotor* motor = level.world.find("Car")->get_component_in_children<game::GasMotor>();
    motor->set_enabled(false);
    level.start();
    const auto at = [&](float p) {
        motor->engine_pitch = p;
        level.frame();
        level.frame();
    };
    at(0.8f);
    EXPECT_TRUE(level.active("UI/GearPrompt"));
    // Showing the hint clears isToturial, and that is what keeps it from coming back.
    EXPECT_FALSE(level.director->isToturial);
    level.object("UI/GearPrompt").set_active(false);
    // The window has to close before it can open again; the second opening then shows the ordinary
    // prompt instead of the hint.
    at(0.3f);
    at(0.8f);
    EXPECT_FALSE(level.active("UI/GearPrompt"));
    EXPECT_TRUE(level.active("UI/ShiftPerfect"));
}

// At the top gear there is no gear to change to: the tutorial's hint waits.
TEST(TutorialDirector, ChangeGearHintWaitsAtTheTopGear) {
    RaceLevel level({.tutorial = true});
    level.load("10");
    game::GasMotor* motor = level.world.find("Car")->get_component_in_children<game::GasMotor>();
    motor->set_enabled(false);
    level.start();
    level.director->CurrentGear = level.director->TotalGears;
    motor->engine_pitch = 0.8f;
    level.frame();
    level.frame();
    // ChangeGear stays raised and isToturial stays set, so the hint isn't lost while it can't be
    // shown.
    EXPECT_TRUE(GameManager::ChangeGear);
    EXPECT_FALSE(level.active("UI/GearPrompt"));
    EXPECT_TRUE(level.director->isToturial);
}

TEST_F(RaceDirectorTest, TachometerFollowsThePitchAndMarksTheShiftWindow) {
    load();
    level.start();
    motor->engine_pitch = 0.5f;
    // The needle needs time to swing to its mark, so the angle is read only after 3 s.
    level.run(3);
    // A pitch of 0.5 turns the needle by −40 degrees, read back as 320. The patch stands at −0.7 ×
    // 8 = −5.6 degrees, read back as 354.4.
    EXPECT_NEAR(level.object("UI/Meter/Rpm/Needle").transform().euler_angles().z, 360 - 40, 0.01);
    EXPECT_NEAR(level.object("UI/Meter/Rpm/Patch").transform().euler_angles().z, 360 - 0.7f * 8, 1e-3);
}

TEST_F(RaceDirectorTest, HeldAcceleratorReachesTheCarFromTheStartOn) {
    load();
    level.director->Accelerate_Pressed = true;
    level.frame();
    auto* vehicle_ = level.world.find("Car")->get_component<vehicle::Vehicle>();
    // The press is held already but the race hasn't begun, so the car gets no throttle. The same
    // press counts after the start without being repeated.
    EXPECT_EQ(vehicle_->accel_input, 0);  // not before the race
    level.start();
    level.frame();
    EXPECT_EQ(vehicle_->accel_input, 1);
    level.director->Accelerate_Pressed = false;
    level.frame();
    EXPECT_EQ(vehicle_->accel_input, 0);
}

TEST(RaceDirectorBoost, OpponentDragStepsDownAfterABoost) {
    RaceLevel level({.give_enemy_drag = true});
    level.load();
    level.start();
    const auto& enemy = *level.director->_Rigidbody_Enemy;
    GameManager::Give_Boost = true;
    level.frame();
    EXPECT_FLOAT_EQ(enemy.drag, 0.25f);
    // Just past the first interval of 0.25 s, so exactly one step of 0.05 has been taken off.
    level.run(0.26f);
    EXPECT_NEAR(enemy.drag, 0.20f, 1e-5);
    // 0.05 every 0.25 s down to 0 (a sixth step takes the float residue), and one more look stops it.
    level.run(1.7f);
    // 1.96 s have passed since the boost, enough for the seven intervals of 0.25 s (1.75 s) that
    // the decline needs.
    EXPECT_EQ(enemy.drag, 0);
    EXPECT_EQ(level.world.scheduler().running(*level.director, "Boost_Func"), 0);
}

TEST_F(RaceDirectorTest, MotionBlurFollowsTheSpeedFigure) {
    load();
    level.start();
    level.car()->get_component<engine::Rigidbody>()->set_velocity({0, 0, 30});
    level.frame();
    level.frame();
    auto* blur = level.object("Rig/Mount/MainCamera").get_component<sdk::MotionBlur>();
    // For a speed of 30 this comes to 100.66 / 300 ≈ 0.336.
    EXPECT_NEAR(blur->amount, 30 * 2.23694f * 1.5f / 300, 1e-4);
}

struct CoinsCase {
    bool coins_label;
    int coins;
};

class WinCoinsTest : public ::testing::TestWithParam<CoinsCase> {};

TEST_P(WinCoinsTest, AWinPaysAtOnceOnlyWithACoinsLabel) {
    RaceLevel level({.coins_label = GetParam().coins_label});
    level.load();
    level.director->levelComplete(0);
    // No frame is run after levelComplete(), so the coins have to be written by the call itself
    // and not by a later step.
    EXPECT_EQ(level.prefs->get_int(game::keys::CoinsGame, 0), GetParam().coins);
}

INSTANTIATE_TEST_SUITE_P(Labels, WinCoinsTest, ::testing::Values(CoinsCase{true, 200}, CoinsCase{false, 0}));

struct EndCase {
    bool won;
    const char* picture;
    // Path of the panel that the banner opens; it is also the panel the director shows itself.
    const char* panel;
};

class EndSequenceTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(EndSequenceTest, BannerTwoSecondsAfterTheVerdict) {
    RaceLevel level;
    level.load();
    // The verdict is given directly, without a start or a crossing, so the times below count from
    // this call.
    if (GetParam().won)
        level.director->levelComplete(0);
    else
        level.director->levelFail(0);
    level.run(1.9f);
    EXPECT_FALSE(level.active("UI/Banner"));
    level.run(0.2f);
    ASSERT_TRUE(level.active("UI/Banner"));
    auto* banner = level.object("UI/Banner").get_component<game::GameEndingAnim>();
    EXPECT_EQ(level.object("UI/Banner").get_component<engine::Image>()->sprite, GetParam().picture);
    EXPECT_EQ(banner->levelComplete.get(), &level.object(GetParam().panel));
}

// The director's own step, 7 s after the verdict: with a banner that never finishes, the end
// panel comes from the director alone.
TEST_P(EndSequenceTest, TheDirectorShowsTheEndPanelSevenSecondsAfterTheVerdict) {
    RaceLevel level;
    level.load();
    level.object("UI/Banner").get_component<game::GameEndingAnim>()->speed = 0;
    // No race was started here, so the clock is raised by hand; otherwise the loss would have
    // nothing to stop.
    game::TriggerSystem::Timer = true;
    if (GetParam().won)
        level.director->levelComplete(0);
    else
        level.director->levelFail(0);
    level.run(6.9f);
    EXPECT_FALSE(level.active(GetParam().panel));
    // The unlock comes with the panel and not with the verdict, so at 6.9 s nothing is stored yet.
    EXPECT_FALSE(level.prefs->has_key(game::keys::LevelsUnlocked));
    EXPECT_TRUE(game::TriggerSystem::Timer);
    level.run(0.2f);
    EXPECT_TRUE(level.active(GetParam().panel));
    // A win unlocks the next level; a loss stops the clock and unlocks nothing.
    EXPECT_EQ(level.prefs->get_int(game::keys::LevelsUnlocked, 1), GetParam().won ? 2 : 1);
    EXPECT_EQ(game::TriggerSystem::Timer, GetParam().won);
}

// The banner's panel comes before the director's step, with buttons that leave the level: the
// completion is recorded as it shows, and the director's step records nothing more.
TEST(RaceDirectorEnd, TheBannersPanelRecordsTheCompletionOnce) {
    RaceLevel level;
    level.load();
    level.director->levelComplete(0);
    // 6 s is late enough for the banner to have finished and opened its panel, but still before
    // the director's own step at 7 s.
    level.run(6);
    ASSERT_TRUE(level.active("UI/LevelComplete"));
    EXPECT_EQ(level.prefs->get_int(game::keys::LevelsUnlocked, 1), 2);
    EXPECT_EQ(level.prefs->get_int(game::keys::Player_Position, 0), 1);
    EXPECT_EQ(level.prefs->get_int(game::keys::Cars, 1), 2);
    level.prefs->set_int(game::keys::LevelsUnlocked, 1);  // as if level 1 were still the highest
    // This passes the 7 s mark. With the unlock set back to 1, a second recording would count
    // level 1 as newly won and change Player_Position.
    level.run(1.5f);
    EXPECT_EQ(level.prefs->get_int(game::keys::Player_Position, 0), 1);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, EndSequenceTest,
                         ::testing::Values(EndCase{true, "win", "UI/LevelComplete"}, EndCase{false, "lose", "UI/LevelFail"}));

TEST(RaceDirectorEvents, LevelStartEventNamesTheSceneAndTheTutorial) {
    for (const auto& [scene, event] : {std::pair{"1", "level:1Started"}, std::pair{"10", "level:TutorialStarted"}}) {
        RaceLevel level;
        // Created before load(), because the start event is sent while the level loads. Declared
        // after the level, it is also destroyed before the world it refers to.
        sdk::Analytics analytics(level.world, level.content.path() / "data");
        level.load(scene);
        ASSERT_FALSE(analytics.events().empty()) << scene;
        EXPECT_EQ(analytics.events().back().find("name")->as_string(), event);
    }
}

TEST_F(RaceDirectorTest, FocusHelpersMoveTheObjectToTheFocusPanelAndBack) {
    load();
    engine::GameObject& button = level.object("UI/StartBar");
    engine::GameObject& ui = level.object("UI");
    GameManager::ChangeFoucs(&button);
    EXPECT_TRUE(level.active("UI/Focus"));
    EXPECT_EQ(button.parent(), &level.object("UI/Focus"));
    // The caller names the parent to return to; the helper isn't asked to remember where the
    // object came from.
    GameManager::RemoveFocus(&button, &ui);
    EXPECT_FALSE(level.active("UI/Focus"));
    EXPECT_EQ(button.parent(), &ui);
    GameManager::Change_Task("Shift now");
    EXPECT_EQ(level.object("UI/Task").get_component<engine::Text>()->text, "Shift now");
}

}  // namespace
