/*
 * Steps a World frame by frame and checks which callbacks its components get and in what order.
 * Probe components write entries such as "A.create" into a shared journal, and take() returns and
 * empties it, so each expectation covers only what happened since the last take. Creation and
 * activation are logged at once, while start, ticks and destruction wait for world.step. The
 * remaining tests cover the clock, searches, arrival counts and reparenting.
 */
#include "engine/core/world.h"
#include "probe.h"

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::GameObject;
using engine::World;
using test::journal;
using test::Probe;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// On its frame, switches another object or component: what a frame's callbacks do to the ones
// that come after them in the same frame.
class Switcher : public Probe {
public:
    static constexpr std::string_view class_name = "Switcher";
    std::function<void()> action;

protected:
    // The probe logs its own frame before the action runs, so the switching object's entry comes
    // ahead of the effects it causes.
    void on_frame() override {
        Probe::on_frame();
        if (action) action();
    }
};

class LifecycleTest : public ::testing::Test {
protected:
    // The journal is not part of the fixture, so entries left by an earlier test would otherwise
    // show up in this one.
    void SetUp() override { journal().clear(); }
    // The callbacks of one frame, without the per-frame ticks unless asked.
    std::vector<std::string> take(bool keep_ticks = false) {
        std::vector<std::string> out;
        for (auto& e : journal())
            if (keep_ticks || (!e.ends_with(".frame") && !e.ends_with(".late") && !e.ends_with(".physics")))
                out.push_back(e);
        // The whole journal is emptied, including ticks that were filtered out, so a later
        // take(true) cannot bring them back.
        journal().clear();
        return out;
    }
    World world;
};

TEST_F(LifecycleTest, ObjectCreatedActiveGetsCreateActivateThenStartBeforeItsFirstFrame) {
    GameObject& a = world.create("A");
    a.add_component<Probe>();
    EXPECT_THAT(take(), ElementsAre("A.create", "A.activate"));
    // A physics tick needs 0.02 s of game time. This frame brings about 0.0167 s, so it has none;
    // the next one raises the total to about 0.0367 s, enough for one tick, which runs before the
    // frame callback.
    world.step(1.0f / 60);
    EXPECT_THAT(take(true), ElementsAre("A.start", "A.frame", "A.late"));
    world.step(0.02f);
    EXPECT_THAT(take(true), ElementsAre("A.physics", "A.frame", "A.late"));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveGetsNothingUntilActivated) {
    GameObject& a = world.create("A");
    // Switched off before the component is added, because on an active object the probe would be
    // created and activated at once.
    a.set_active(false);
    a.add_component<Probe>();
    world.step(0.02f);
    EXPECT_THAT(take(true), IsEmpty());
    a.set_active(true);
    EXPECT_THAT(take(), ElementsAre("A.create", "A.activate"));
    a.set_active(false);
    a.set_active(true);
    // Creation happens once, so switching off and on repeats only the other two callbacks. Start
    // is still owed and comes with the next step.
    EXPECT_THAT(take(), ElementsAre("A.deactivate", "A.activate"));
    world.step(0.02f);
    EXPECT_THAT(take(), ElementsAre("A.start"));
}

TEST_F(LifecycleTest, ParentSwitchReachesActiveChildrenOnlyAndRespectsTheirOwnSwitch) {
    GameObject& parent = world.create("P");
    parent.add_component<Probe>();
    GameObject& on = world.create("On", &parent);
    on.add_component<Probe>();
    GameObject& off = world.create("Off", &parent);
    off.set_active(false);
    off.add_component<Probe>();
    take();

    parent.set_active(false);
    EXPECT_THAT(take(), ElementsAre("P.deactivate", "On.deactivate"));
    EXPECT_FALSE(on.active_in_hierarchy());
    EXPECT_TRUE(on.active_self());
    off.set_active(true);  // still under an inactive parent
    EXPECT_THAT(take(), IsEmpty());
    parent.set_active(true);
    // Off was switched on while its parent was inactive, so nothing reached it then. Its creation
    // happens only now, in its turn after On.
    EXPECT_THAT(take(), ElementsAre("P.activate", "On.activate", "Off.create", "Off.activate"));
}

TEST_F(LifecycleTest, DisabledComponentIsCreatedButNotActivatedOrTicked) {
    GameObject& a = world.create("A");
    a.set_active(false);
    auto& probe = a.add_component<Probe>();
    probe.set_enabled(false);
    a.set_active(true);
    world.step(0.02f);
    // The object is active, so the component is created, but being disabled it gets neither
    // activation, start nor ticks.
    EXPECT_THAT(take(true), ElementsAre("A.create"));
    probe.set_enabled(true);
    world.step(0.02f);
    // The delayed start comes ahead of the physics tick too, not just ahead of the frame callback.
    EXPECT_THAT(take(true), ElementsAre("A.activate", "A.start", "A.physics", "A.frame", "A.late"));
    probe.set_enabled(false);
    EXPECT_THAT(take(), ElementsAre("A.deactivate"));
}

TEST_F(LifecycleTest, DestroyIsDeferredToTheEndOfTheFrameAndTakesTheChildren) {
    GameObject& a = world.create("A");
    a.add_component<Probe>();
    GameObject& child = world.create("C", &a);
    child.add_component<Probe>();
    world.step(0.02f);
    take();
    world.destroy(a);
    EXPECT_EQ(world.find("A"), &a);  // still there until the frame ends
    EXPECT_THAT(take(), IsEmpty());
    world.step(0.02f);
    // Destruction runs in two passes, parent before child in each: the whole tree is deactivated
    // before the first object is destroyed, so no deactivate callback meets a destroyed relative.
    EXPECT_THAT(take(), ElementsAre("A.deactivate", "C.deactivate", "A.destroy", "C.destroy"));
    EXPECT_EQ(world.find("A"), nullptr);
    EXPECT_TRUE(world.roots().empty());
}

TEST_F(LifecycleTest, RefsToDestroyedObjectsReadAsNullAndDelayedDestroyWaitsForScaledTime) {
    GameObject& a = world.create("A");
    engine::Ref<GameObject> ref = &a;
    world.destroy(a, 0.5f);
    // Twenty steps of 0.02 s reach 0.4 s, short of the 0.5 s delay. Six more bring it to 0.52 s,
    // past the delay.
    for (int i = 0; i < 20; ++i) world.step(0.02f);
    EXPECT_TRUE(ref);
    for (int i = 0; i < 6; ++i) world.step(0.02f);
    EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyingOneComponentLeavesTheObject) {
    GameObject& a = world.create("A");
    auto& probe = a.add_component<Probe>();
    take();
    world.destroy(probe);
    world.step(0.02f);
    // The probe was marked for destruction before its first frame, so it goes without ever getting
    // a start.
    EXPECT_THAT(take(), ElementsAre("A.deactivate", "A.destroy"));
    EXPECT_EQ(a.get_component<Probe>(), nullptr);
    EXPECT_EQ(world.find("A"), &a);
}

TEST_F(LifecycleTest, PhysicsTicksFollowTheScaledClockAndStopAtScaleZero) {
    world.create("A").add_component<Probe>();
    auto physics_ticks = [&] {
        auto all = take(true);
        return std::count_if(all.begin(), all.end(), [](auto& e) { return e.ends_with(".physics"); });
    };
    // Sixty frames of 1/60 s make one second, which holds 50 ticks of 0.02 s. At half scale the
    // same frames give half a second of game time and 25 ticks, and at scale zero none.
    for (int i = 0; i < 60; ++i) world.step(1.0f / 60);
    EXPECT_EQ(physics_ticks(), 50);
    world.time().scale = 0.5f;
    for (int i = 0; i < 60; ++i) world.step(1.0f / 60);
    EXPECT_EQ(physics_ticks(), 25);
    world.time().scale = 0;
    for (int i = 0; i < 60; ++i) world.step(1.0f / 60);
    EXPECT_EQ(physics_ticks(), 0);
    // Real time ignores the scale and adds three full seconds, while game time adds 1 + 0.5 + 0.
    EXPECT_NEAR(world.time().real, 3.0f, 1e-3f);
    EXPECT_NEAR(world.time().game, 1.5f, 1e-3f);
}

TEST_F(LifecycleTest, LongStallIsCappedForGameTime) {
    world.step(5.0f);
    // The cap holds for the frame's delta only. The real clock still takes the full five seconds.
    EXPECT_FLOAT_EQ(world.time().frame_delta, engine::Time::max_frame_delta);
    EXPECT_FLOAT_EQ(world.time().real, 5.0f);
}

TEST_F(LifecycleTest, QuitReachesEveryCreatedComponent) {
    world.create("A").add_component<Probe>();
    take();
    world.quit();
    world.step(0.02f);
    // Quit is delivered during the step and after start, so a component that had not yet run a
    // frame still starts before it hears of the quit.
    EXPECT_THAT(take(), ElementsAre("A.start", "A.quit"));
    EXPECT_TRUE(world.has_quit());
}

TEST_F(LifecycleTest, FindsComponentsOnSelfInChildrenAndInParents) {
    GameObject& root = world.create("Root");
    GameObject& mid = world.create("Mid", &root);
    GameObject& leaf = world.create("Leaf", &mid);
    auto& deep = leaf.add_component<Probe>();
    EXPECT_EQ(root.get_component<Probe>(), nullptr);
    EXPECT_EQ(root.get_component_in_children<Probe>(), &deep);
    EXPECT_EQ(leaf.get_component_in_parents<Probe>(), &deep);
    auto& top = root.add_component<Probe>();
    // The search upwards begins with the object itself: the leaf still finds its own probe, while
    // Mid, which has none, goes on to the root's.
    EXPECT_EQ(leaf.get_component_in_parents<Probe>(), &deep);
    EXPECT_EQ(mid.get_component_in_parents<Probe>(), &top);
    mid.set_active(false);
    // Switching Mid off hides the leaf's probe along with it. Passing true includes inactive
    // objects and brings it back.
    EXPECT_EQ(root.get_components_in_children<Probe>().size(), 1u);
    EXPECT_EQ(root.get_components_in_children<Probe>(true).size(), 2u);
    EXPECT_EQ(world.find_first<Probe>(), &top);
    EXPECT_EQ(world.find_all<Probe>(true).size(), 2u);
    EXPECT_EQ(world.find("Root/Mid/Leaf"), &leaf);
    EXPECT_EQ(world.find("Root/Nope"), nullptr);
}

// What a search that keeps its finds watches: every component that joins counts, active or
// not; one that leaves does not (its Ref reads null instead).
TEST_F(LifecycleTest, ArrivalsCountTheComponentsThatJoinAndNotTheOnesThatLeave) {
    const auto before = world.arrivals();
    GameObject& a = world.create("A");
    // An object without components does not move the count.
    EXPECT_EQ(world.arrivals(), before);
    auto& first = a.add_component<Probe>();
    EXPECT_EQ(world.arrivals(), before + 1);
    GameObject& off = world.create("Off");
    off.set_active(false);
    off.add_component<Probe>();
    EXPECT_EQ(world.arrivals(), before + 2);
    world.destroy(first);
    world.destroy(off);
    world.step(1.0f / 60);
    EXPECT_EQ(world.find_all<Probe>(true).size(), 0u);
    // Two components left and the count stayed. If it dropped, one departure and one arrival could
    // cancel out, and a search comparing counts would miss the newcomer.
    EXPECT_EQ(world.arrivals(), before + 2);
}

TEST_F(LifecycleTest, ReparentingKeepsTheWorldPose) {
    GameObject& a = world.create("A");
    a.transform().local_position = {10, 0, 0};
    a.transform().set_local_euler_angles({0, 90, 0});
    GameObject& b = world.create("B");
    b.transform().local_position = {10, 0, 5};
    b.set_parent(&a);
    EXPECT_NEAR(b.transform().position().x, 10, 1e-4);
    EXPECT_NEAR(b.transform().position().z, 5, 1e-4);
    // B keeps facing its own way in the world, so its local rotation has to cancel A's 90 degrees.
    EXPECT_NEAR(b.transform().euler_angles().y, 0, 1e-3);
    // 5 ahead of A in world space is 5 to A's left when A faces right.
    EXPECT_NEAR(b.transform().local_position.x, -5, 1e-4);
}

}  // namespace

namespace {

// A frame's callback that switches later components off or on again is seen by them in the
// same frame, on every frame in a row, as when each was asked in turn.
TEST_F(LifecycleTest, SwitchesDuringAFrameReachTheComponentsAfterThemInThatFrame) {
    GameObject& first = world.create("First");
    auto& switcher = first.add_component<Switcher>();
    GameObject& second = world.create("Second");
    auto& probe = second.add_component<Probe>();
    GameObject& third = world.create("Third");
    third.add_component<Probe>();
    world.step(1.0f / 60);
    take();
    // Runs one frame and keeps only the frame entries, in call order. The switcher's action runs
    // inside that step, not before it.
    const auto frames = [&] {
        world.step(1.0f / 60);
        std::vector<std::string> out;
        for (auto& e : take(true))
            if (e.ends_with(".frame")) out.push_back(e);
        return out;
    };
    EXPECT_THAT(frames(), ElementsAre("First.frame", "Second.frame", "Third.frame"));
    // The action is only stored here. It runs in First's frame callback, so Second is off by the
    // time its turn comes.
    switcher.action = [&] { probe.set_enabled(false); };
    EXPECT_THAT(frames(), ElementsAre("First.frame", "Third.frame"));
    // The action switches off a component that is already off, which must leave the frame order as
    // it was.
    EXPECT_THAT(frames(), ElementsAre("First.frame", "Third.frame"));
    switcher.action = [&] { probe.set_enabled(true); };
    EXPECT_THAT(frames(), ElementsAre("First.frame", "Second.frame", "Third.frame"));
    switcher.action = [&] { third.set_active(false); };
    EXPECT_THAT(frames(), ElementsAre("First.frame", "Second.frame"));
    switcher.action = [&] { third.set_active(true); };
    EXPECT_THAT(frames(), ElementsAre("First.frame", "Second.frame", "Third.frame"));
    // With no action left, the next switch happens between two frames and not during one.
    switcher.action = nullptr;
    third.set_active(false);
    EXPECT_THAT(frames(), ElementsAre("First.frame", "Second.frame"));
}

}  // namespace
