/*
 * Checks when routines and delayed calls resume and what stops them, by stepping a world in small
 * slices and reading counters. Each test starts waits on one Waiter, advances the world, and
 * compares how often the code behind a wait was reached. Time passes only through those steps,
 * even for real-time waits. Most checkpoints lie clearly before or after the moment a wait ends,
 * because sums of 1/60 are not exact. Starting, stopping or invoking by name relies on the entries
 * made in describe.
 */
#include "engine/core/world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::GameObject;
using engine::Routine;
using engine::World;

namespace {

// Each routine counts how often it got past its wait.
class Waiter : public engine::Component {
public:
    static constexpr std::string_view class_name = "Waiter";
    static void describe(engine::ClassBuilder<Waiter>& c) {
        c.routine("Scaled", &Waiter::Scaled)
            .routine("Real", &Waiter::Real)
            .routine("Frame", &Waiter::Frame)
            .routine("Loop", &Waiter::Loop)
            .routine("Restart", &Waiter::Restart)
            .method("Tick", &Waiter::Tick)
            .method("Stop", &Waiter::Stop);
    }

    int scaled = 0, real = 0, frames = 0, loops = 0, restarts = 0, ticks = 0;
    float period = 0.5f;

    Routine Scaled(float seconds) {
        co_await engine::wait_seconds(seconds);
        ++scaled;
    }
    Routine Real(float seconds) {
        co_await engine::wait_real_seconds(seconds);
        ++real;
    }
    Routine Frame() {
        co_await engine::next_frame();
        ++frames;
    }
    // Never ends by itself: it has to be stopped by name, through stop_all_routines, or by
    // deactivating or destroying the object. The period is read afresh on each turn.
    Routine Loop() {
        while (true) {
            co_await engine::wait_seconds(period);
            ++loops;
        }
    }
    // Starts itself again by name, as a looping script does.
    Routine Restart() {
        co_await engine::wait_seconds(0.25f);
        ++restarts;
        // The new run is started while this one is still finishing; once this one returns, a
        // single routine of that name is left.
        start_routine("Restart");
    }
    void Tick() { ++ticks; }
    void Stop() { stop_routine("Loop"); }
};

class RoutineTest : public ::testing::Test {
protected:
    // Turns seconds into whole frames, rounding to the nearest: 0.55 gives int(33.5) = 33 steps. A
    // bare cast could lose a frame when the float product falls just short of a whole number.
    void run(float seconds) {
        for (int i = 0, n = int(seconds * 60 + 0.5f); i < n; ++i) world.step(1.0f / 60);
    }
    // Declared first because object and w are initialized from it, in this order.
    World world;
    GameObject& object = world.create("W");
    Waiter& w = object.add_component<Waiter>();
};

TEST_F(RoutineTest, AtTimeScaleZeroScaledWaitsHoldWhileRealAndFrameWaitsResume) {
    world.time().scale = 0;
    ASSERT_TRUE(w.start_routine("Scaled", 0.1f));
    ASSERT_TRUE(w.start_routine("Real", 0.1f));
    ASSERT_TRUE(w.start_routine("Frame"));
    run(1);
    EXPECT_EQ(w.scaled, 0);
    EXPECT_EQ(w.real, 1);
    EXPECT_EQ(w.frames, 1);
    world.time().scale = 1;
    run(0.2f);
    EXPECT_EQ(w.scaled, 1);
}

TEST_F(RoutineTest, ScaledWaitFollowsTheTimeScale) {
    world.time().scale = 0.5f;
    w.start_routine("Scaled", 1.0f);
    // 114 frames at half speed make 0.95 scaled seconds, just short of the wait; the 12 frames
    // after them bring it to 1.05.
    run(1.9f);
    EXPECT_EQ(w.scaled, 0);
    run(0.2f);
    EXPECT_EQ(w.scaled, 1);
}

TEST_F(RoutineTest, ZeroWaitStillLastsOneFrame) {
    w.start_routine("Scaled", 0.0f);
    EXPECT_EQ(w.scaled, 0);
    world.step(1.0f / 60);
    EXPECT_EQ(w.scaled, 1);
}

TEST_F(RoutineTest, StopByNameStopsEveryRoutineOfThatNameAndNoOther) {
    w.start_routine("Loop");
    w.start_routine("Loop");
    w.start_routine("Scaled", 1.0f);
    EXPECT_EQ(world.scheduler().running(w, "Loop"), 2);
    // 33 frames take both loops past their first wait at 0.5 but not to the second at 1.0, hence
    // 2.
    run(0.55f);
    EXPECT_EQ(w.loops, 2);
    w.stop_routine("Loop");
    run(1.1f);
    EXPECT_EQ(w.loops, 2);
    EXPECT_EQ(w.scaled, 1);
}

TEST_F(RoutineTest, RoutineStartedByReferenceIsNotStoppedByName) {
    // Handed over as a Routine object, so the name "Loop" is not tied to it and stop_routine
    // passes it by.
    w.start_routine(w.Loop());
    w.stop_routine("Loop");
    run(0.55f);
    EXPECT_EQ(w.loops, 1);
    w.stop_all_routines();
    run(1);
    EXPECT_EQ(w.loops, 1);
}

TEST_F(RoutineTest, RoutineRestartingItselfByNameKeepsOneRunningAndCanBeStopped) {
    w.start_routine("Restart");
    for (int i = 0; i < 8; ++i) world.step(0.125f);  // exact in binary: two frames a wait
    EXPECT_EQ(w.restarts, 4);
    EXPECT_EQ(world.scheduler().running(w, "Restart"), 1);
    w.stop_routine("Restart");
    run(1);
    EXPECT_EQ(w.restarts, 4);
    EXPECT_EQ(world.scheduler().routine_count(), 0u);
}

TEST_F(RoutineTest, DeactivatingTheObjectStopsRoutinesButDisablingTheComponentDoesNot) {
    w.start_routine("Loop");
    w.set_enabled(false);
    run(0.55f);
    EXPECT_EQ(w.loops, 1);
    // Off and on again with no frame between: the loop is ended, not paused, so the next 60 frames
    // add nothing.
    object.set_active(false);
    object.set_active(true);
    run(1);
    EXPECT_EQ(w.loops, 1);
    EXPECT_FALSE(w.start_routine("Nope"));
}

TEST_F(RoutineTest, DestroyingTheObjectStopsItsRoutines) {
    w.start_routine("Loop");
    world.destroy(object);
    run(0.1f);
    EXPECT_EQ(world.scheduler().routine_count(), 0u);
}

TEST_F(RoutineTest, WaitForPhysicsStepAndEndOfFrame) {
    std::vector<std::string> seen;
    // Captureless: a coroutine lambda's captures would die with the lambda.
    auto routine = [](engine::WaitAwaiter wait, std::string tag, std::vector<std::string>* out,
                      const World* in) -> Routine {
        co_await wait;
        // The step count is read after the wait, so the tag shows how many physics steps had run
        // on resuming.
        out->push_back(tag + "@" + std::to_string(in->time().physics_steps));
    };
    w.start_routine(routine(engine::next_physics_step(), "physics", &seen, &world));
    w.start_routine(routine(engine::end_of_frame(), "end", &seen, &world));
    world.step(1.0f / 60);  // no physics step falls in this frame
    EXPECT_THAT(seen, ::testing::ElementsAre("end@0"));
    world.step(1.0f / 60);
    EXPECT_THAT(seen, ::testing::ElementsAre("end@0", "physics@1"));
}

TEST_F(RoutineTest, DelayedCallsOnceAndRepeatingAndCancelledByName) {
    w.invoke("Tick", 0.5f);
    run(0.45f);
    EXPECT_EQ(w.ticks, 0);
    run(0.1f);
    EXPECT_EQ(w.ticks, 1);
    EXPECT_FALSE(w.is_invoking("Tick"));

    w.invoke_repeating("Tick", 0.1f, 0.25f);
    run(0.65f);  // at 0.1, 0.35, 0.6
    // One tick from the single call above plus three from the repeating one.
    EXPECT_EQ(w.ticks, 4);
    EXPECT_TRUE(w.is_invoking("Tick"));
    w.cancel_invoke("Tick");
    run(1);
    EXPECT_EQ(w.ticks, 4);
}

TEST_F(RoutineTest, DelayedCallsHoldAtTimeScaleZero) {
    w.invoke("Tick", 0.1f);
    world.time().scale = 0;
    run(1);
    EXPECT_EQ(w.ticks, 0);
    world.time().scale = 1;
    run(0.2f);
    EXPECT_EQ(w.ticks, 1);
}

TEST_F(RoutineTest, DelayedCallCanStopARoutineByName) {
    w.start_routine("Loop");
    // Due at 0.3, ahead of the loop's first pass at 0.5, so the count stays 0 through all 72
    // frames.
    w.invoke("Stop", 0.3f);
    run(1.2f);
    EXPECT_EQ(w.loops, 0);
}

}  // namespace
