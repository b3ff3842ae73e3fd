// The tutorial's hint steps and gear hint on the race director's small test level (scene
// "10" in tutorial mode), with the step objects added to its UI.

#include "game/race_ui/toturial_events.h"
#include "game/race_ui/tutorial_time.h"

#include "engine/log/log.h"
#include "engine/ui/button.h"
#include "tests/game/race/race_level.h"
#include "vehicle/drivetrain/gearbox.h"
#include "vehicle/spawner/vehicle_spawner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::Toturial_Events;
using game::TutorialTime;
using race_test::RaceLevel;

// Every log line while alive.
struct LogLines {
    // `this` is handed over as the context pointer, so an instance has to stay at one address
    // while it is registered. The destructor clears the observer and does not put an earlier one
    // back, so keep only one alive at a time.
    LogLines() { engine::log::set_observer(&LogLines::observe, this); }
    ~LogLines() { engine::log::set_observer(nullptr, nullptr); }
    // Static, because the log takes a plain function with a context pointer, which comes back as
    // `self`. The view is copied into a string so that the line outlives the call.
    static void observe(bool, std::string_view line, void* self) {
        static_cast<LogLines*>(self)->lines.emplace_back(line);
    }
    std::vector<std::string> lines;
};

// Shared level for the hint tests. SetUp loads it, make_step adds a step that is still off, the
// test activates it, and run_until_shown advances frames until the hint is up.
class TutorialSteps : public testing::Test {
protected:
    // The panel and the bubble start hidden and the gauges do not, so expect_hint_up can tell that
    // the step switched each of them.
    void SetUp() override {
        level.load("10");
        ui = &level.object("UI");
        dim = &level.world.create("Dim", ui);
        dim->set_active(false);
        bubble = &level.world.create("Bubble", ui);
        bubble->set_active(false);
        shown_during_race = &level.world.create("Gauges", ui);
        control = &level.object("UI/InGame/Pause");
    }

    // A hint step, inactive until `run` activates it.
    Toturial_Events& make_step(float wait) {
        engine::GameObject& o = level.world.create("Step", ui);
        // Off before the component goes on: all fields below are filled in before a test's
        // set_active(true) starts the step.
        o.set_active(false);
        auto& s = o.add_component<Toturial_Events>();
        s.InGame = &level.object("UI/InGame");
        s.FocusPanel = dim;
        s.ObjectsToActivate = {bubble};
        s.ObjectsToDeactivate = {shown_during_race};
        s.Focus_Obj = {control};
        s.WaitTime = wait;
        return s;
    }
    bool frozen() { return level.world.time().scale == 0; }
    double clock() { return level.world.time().game; }
    // Runs frames until the step shows its hint; the game clock when it did.
    double run_until_shown(Toturial_Events& s, float limit = 10) {
        // The limit in seconds becomes a number of frames, so a step that never shows its hint
        // ends in a failed expectation and not in an endless loop. Each pass also checks that the
        // game is not frozen ahead of the hint.
        for (int i = 0; i < int(limit / engine::Time::fixed_step) && !s.hint_up(); ++i) {
            EXPECT_FALSE(frozen()) << "frozen before the hint at " << clock();
            level.frame();
        }
        EXPECT_TRUE(s.hint_up());
        return clock();
    }
    // One flag covers both states, since the gauges are the inverse of the panel and bubble. The
    // control hangs under the focus panel while the hint is up and must return to its old parent,
    // InGame, afterwards.
    void expect_hint_up(bool up) {
        EXPECT_EQ(bubble->active_self(), up);
        EXPECT_EQ(dim->active_self(), up);
        EXPECT_EQ(shown_during_race->active_self(), !up);
        EXPECT_EQ(control->parent(), up ? dim : &level.object("UI/InGame"));
    }

    RaceLevel level{{.tutorial = true}};
    // These point into the level that SetUp loaded. The test that loads a second time uses none of
    // them afterwards.
    engine::GameObject *ui = nullptr, *dim = nullptr, *bubble = nullptr, *shown_during_race = nullptr;
    engine::GameObject* control = nullptr;
};

TEST_F(TutorialSteps, FreezeInTheFirstPhysicsTickAfterTheWaitAndHoldUntilHideHint) {
    Toturial_Events& step = make_step(3);
    const double activated = clock();
    step.game_object().set_active(true);
    EXPECT_FLOAT_EQ(step.timeTakenDuringLerp, 0.75f);
    const double shown = run_until_shown(step);
    // The hint may not come early, bar 1e-4 for rounding in the clock, and has two fixed steps of
    // room to come late.
    EXPECT_GE(shown - activated, 3.0 - 1e-4);
    EXPECT_LT(shown - activated, 3.0 + 2 * engine::Time::fixed_step);
    EXPECT_TRUE(frozen());
    expect_hint_up(true);

    // Nothing moves while frozen: no game time, no physics step, the car where it was.
    level.start();
    // A reference, so the checks after the loop read the current clock; the three values below are
    // copies taken before it.
    const auto& time = level.world.time();
    const double game = time.game;
    const auto steps = time.physics_steps;
    const engine::Vec3 at = level.car()->transform().position();
    for (int i = 0; i < 50; ++i) level.frame();
    EXPECT_EQ(time.game, game);
    EXPECT_EQ(time.physics_steps, steps);
    EXPECT_EQ(level.car()->transform().position(), at);
    EXPECT_TRUE(step.hint_up());

    step.HideHint();
    EXPECT_FALSE(frozen());
    expect_hint_up(false);
    // A single frame is enough to show that physics runs again once the hint is hidden.
    level.frame();
    EXPECT_GT(time.physics_steps, steps);
}

// Activation is what starts the wait: after an off and on the hint must be down at first, then
// come up and freeze the game a second time.
TEST_F(TutorialSteps, ReactivatingTheStepRunsItAgain) {
    Toturial_Events& step = make_step(0.5f);
    step.game_object().set_active(true);
    run_until_shown(step);
    step.HideHint();
    step.game_object().set_active(false);
    step.game_object().set_active(true);
    EXPECT_FALSE(step.hint_up());
    run_until_shown(step);
    EXPECT_TRUE(frozen());
}

TEST_F(TutorialSteps, AnUpShiftThroughTheDirectorEndsTheFreezeButLeavesTheHintUp) {
    level.start();
    Toturial_Events& step = make_step(0.2f);
    step.game_object().set_active(true);
    run_until_shown(step);
    // Without this check the later "not frozen" could pass on a game that had never stopped.
    ASSERT_TRUE(frozen());
    level.director->GearUp();
    EXPECT_EQ(level.director->CurrentGear, 2);
    EXPECT_FALSE(frozen());
    EXPECT_TRUE(step.hint_up());
    // The gear change gives back only the time scale. Panel, bubble, gauges and control stay in
    // their hint state, which in these tests HideHint undoes.
    expect_hint_up(true);
}

// StartTheGear reckons from 2 s on the game clock: a step due earlier waits, running, until
// the hint can show, instead of freezing the game with nothing to tap.
TEST_F(TutorialSteps, StartTheGearFreezesOnlyOnceTheHintIsDue) {
    // The sums below need a clock still short of the 2 s mark; on a later one the step would not
    // have to wait for it.
    ASSERT_LT(clock(), 1.0);
    Toturial_Events& step = make_step(0);
    step.game_object().set_active(true);
    step.StartTheGear();
    EXPECT_FLOAT_EQ(step._timeStartedLerping, 2);
    const double shown = run_until_shown(step);
    // The 2 s start plus the 0.75 s of timeTakenDuringLerp gives 2.75, although WaitTime is 0.
    EXPECT_NEAR(shown, 2.75, 2 * engine::Time::fixed_step);
    EXPECT_TRUE(frozen());
}

// HideHint bound to the control's press: the control, held, still gets its release.
TEST_F(TutorialSteps, AHeldControlKeepsItsPressThroughHideHint) {
    Toturial_Events& step = make_step(0);
    auto& button = control->add_component<engine::Button>();
    int releases = 0;
    // HideHint moves the control back to InGame while its own press is still being handled, so the
    // pressed state has to survive a change of parent.
    button.on_press.add([&step] { step.HideHint(); });
    button.on_release.add([&releases] { ++releases; });
    step.game_object().set_active(true);
    run_until_shown(step);
    ASSERT_TRUE(button.press());
    EXPECT_FALSE(frozen());
    EXPECT_TRUE(button.pressed());
    EXPECT_TRUE(button.release());
    EXPECT_EQ(releases, 1);
}

// The value has to be 1 after each finish, not a count: crossing the line twice in a run, or
// finishing a second run, must not make it 2.
TEST_F(TutorialSteps, FinishingTwiceLeavesTutorialAtOne) {
    for (int run = 0; run < 2; ++run) {
        if (run > 0) level.load("10");
        level.start();
        level.cross(*level.car());
        EXPECT_EQ(level.prefs->get_int("Tutorial_", 0), 1) << "run " << run;
        level.cross(*level.car());
        level.run(2 + 2 + 5 + 0.1f);
        EXPECT_TRUE(level.active("UI/Tutorial")) << "run " << run;
        EXPECT_EQ(level.prefs->get_int("Tutorial_", 0), 1) << "run " << run;
    }
}

// A race left mid-way with the needle in the shift window (pause, then the menu) leaves its
// clock running and its prompts set: the next level's clock waits for its own start, and the
// tutorial's change-gear hint for its own first window.
TEST(TutorialLevel, ARaceLeftMidWayLeavesNoClockOrPromptToTheNext) {
    // No fixture here, because its SetUp would load the level before the leftover flags are set.
    // They go in between construction and load, as if an earlier race had left them.
    RaceLevel level{{.tutorial = true}};
    game::TriggerSystem::Timer = true;
    game::GameManager::Perfect_Prompt = game::GameManager::ChangeGear = true;
    level.load("10");
    level.run(1);
    EXPECT_FALSE(level.active("UI/GearPrompt"));
    EXPECT_TRUE(level.director->isToturial);
    // The level was never started, so a start time of 0 after a second of frames shows that the
    // stale Timer flag did not set the clock going.
    EXPECT_EQ(level.director->startTime, 0);
}

// Adds a gear check to the same level. The tests start the race before make_check and choose the
// gear before activating the check, because the gear is read at activation.
class GearHint : public TutorialSteps {
protected:
    TutorialTime& make_check() {
        hint = &level.world.create("GearHint", ui);
        hint->set_active(false);
        engine::GameObject& o = level.world.create("GearCheck", ui);
        o.set_active(false);
        auto& t = o.add_component<TutorialTime>();
        // A single entry, so index 0 is the only valid one; the `temp` test relies on that.
        t.gears = {hint};
        t.Vm = level.object("Spawner").get_component<vehicle::VehicleSpawner>();
        return t;
    }
    vehicle::Gearbox& gearbox() { return *level.car()->get_component_in_children<vehicle::Gearbox>(); }
    // Counts frames and not game time, so it also advances when the time scale is 0. Adding 0.5
    // rounds to the nearest frame, so a quotient just under a whole number loses none.
    void run_real(float seconds) {
        for (int i = 0; i < int(seconds / engine::Time::fixed_step + 0.5f); ++i) level.frame();
    }
    engine::GameObject* hint = nullptr;
};

TEST_F(GearHint, ShowsInGearIndexThreeHalfARealSecondLaterEvenWhileFrozen) {
    level.start();
    TutorialTime& check = make_check();
    ASSERT_TRUE(gearbox().shift(+1));
    ASSERT_EQ(gearbox().gear(), 3);
    LogLines log;
    level.world.time().scale = 0;
    check.game_object().set_active(true);
    EXPECT_EQ(log.lines.at(0), "current Gear = 3");
    // 0.4 s and then 0.2 s more put the half second between the two looks at the hint.
    run_real(0.4f);
    EXPECT_FALSE(hint->active_self());
    run_real(0.2f);
    EXPECT_TRUE(hint->active_self());
}

TEST_F(GearHint, InGearIndexTwoNothingShowsAndTheGearIsNotLookedAtAgain) {
    level.start();
    TutorialTime& check = make_check();
    ASSERT_EQ(gearbox().gear(), 2);
    check.game_object().set_active(true);
    run_real(0.6f);
    EXPECT_FALSE(hint->active_self());
    // The shift to 3 comes after the check has read 2, and two more seconds change nothing. Only
    // switching the check off and on makes it read the gear again.
    ASSERT_TRUE(gearbox().shift(+1));
    run_real(2);
    EXPECT_FALSE(hint->active_self());
    check.game_object().set_active(false);
    check.game_object().set_active(true);
    run_real(0.6f);
    EXPECT_TRUE(hint->active_self());
}

TEST_F(GearHint, TempAtOrPastTheNumberOfGearsShowsNothing) {
    level.start();
    TutorialTime& check = make_check();
    ASSERT_TRUE(gearbox().shift(+1));
    // `gears` holds one object, so 1 is the first index past its end. The gear is already 3, which
    // would otherwise show the hint.
    check.temp = 1;
    check.game_object().set_active(true);
    run_real(0.6f);
    EXPECT_FALSE(hint->active_self());
}

}  // namespace
