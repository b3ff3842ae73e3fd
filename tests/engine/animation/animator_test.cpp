/*
 * Drives the Animator through a real world, one step at a time, and checks what it writes to
 * fields, transforms and active flags and which methods its events call. The Lamp component is the
 * receiver: tracks and events reach it by the names it registers, and its call log records the
 * frame of each event. The fixture writes clip JSON into a temporary content directory, builds an
 * inactive object, then activates it, which binds and starts the clip. Tests then step a fixed
 * number of frames, so expected values follow from frame count, step length and speed.
 */
#include "engine/animation/animator.h"
#include "engine/animation/clip_library.h"
#include "engine/core/world.h"
#include "engine/scene/scene_loader.h"
#include "tests/support/content_dir.h"
#include "tests/support/error_log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

using engine::Animator;
using engine::GameObject;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A receiver of animated fields and clip events.
class Lamp : public engine::Component {
public:
    static constexpr std::string_view class_name = "Lamp";
    // Clips find their targets through these strings: a track's "Lamp.glow" is the class name plus
    // a field registered here, and an event's "call" is a method registered here. A member left
    // out of this list is reported as missing instead of bound.
    static void describe(engine::ClassBuilder<Lamp>& c) {
        c.field("glow", &Lamp::glow)
            .field("tint", &Lamp::tint)
            .field("lit", &Lamp::lit)
            .field("offset", &Lamp::offset)
            .method("Ping", &Lamp::Ping)
            .method("Note", &Lamp::Note)
            .method("Switch", &Lamp::Switch);
    }
    float glow = 0;
    engine::Color tint;
    bool lit = false;
    engine::Vec3 offset;
    // Entries are the method or its text plus "@" and the world's frame number, in call order. The
    // first step is frame 1, so "mid@5" means the event fired during the fifth step.
    std::vector<std::string> calls;
    void Ping() { calls.push_back("Ping@" + std::to_string(world().time().frame)); }
    void Note(const std::string& text) { calls.push_back(text + "@" + std::to_string(world().time().frame)); }
    // Changes the clip from inside an event call, so the animator is re-entered while it is still
    // working through the old clip's events.
    void Switch() { get_component<Animator>()->play("other"); }
};

constexpr float frame = 0.125f;  // exact in binary: clip times land on keys

// GoogleTest builds a new fixture for each test, so frame numbers start over and no clip cached by
// one test is visible to another.
class AnimatorTest : public ::testing::Test {
protected:
    // The loader member is constructed before this body runs, while the registry is still empty,
    // so it depends on seeing the classes added here afterwards.
    AnimatorTest() {
        registry.add<Animator>().add<Lamp>();
        world.set_registry(&registry);
    }

    // An object with a Lamp and an Animator whose clip "main" is the file's text; played
    // on activation.
    Animator& make(std::string_view clip_json, std::string name = "Rig") {
        // The file is named after the object, so two objects made under different names get
        // separate clip files, and a test can ask the library for "anim/A.json" after making "A".
        const std::string file = "anim/" + name + ".json";
        std::filesystem::create_directories(dir.path() / "anim");
        dir.write(file, clip_json);
        GameObject& object = world.create(name);
        // The object stays off until the clip list is filled in. Activation is what starts
        // playback, and on a live object it would come before there was a clip to play.
        object.set_active(false);
        lamp = &object.add_component<Lamp>();
        Animator& animator = object.add_component<Animator>();
        animator.clips = {{"main", file}};
        object.set_active(true);
        return animator;
    }
    void frames(int n, float seconds = frame) {
        for (int i = 0; i < n; ++i) world.step(seconds);
    }

    // Declaration order matters: the loader and library are built from the directory, world and
    // registry, so those must come first, and they are destroyed last.
    test::ContentDir dir;
    engine::World world;
    engine::ClassRegistry registry;
    engine::SceneLoader loader{world, registry, dir.mounts()};
    engine::ClipLibrary library{world};
    Lamp* lamp = nullptr;
};

// The value is ten times the clip time, which makes expectations easy to derive: 0.25 s gives 2.5.
constexpr std::string_view glow_clip = R"({"length": 1, "tracks": [
    {"property": "Lamp.glow", "keys": [[0, 0], [1, 10]]}]})";

TEST_F(AnimatorTest, LinearFloatTrackPlaysToTheEndAndHolds) {
    Animator& animator = make(glow_clip);
    frames(2);
    EXPECT_FLOAT_EQ(lamp->glow, 2.5f);
    EXPECT_FLOAT_EQ(animator.normalized_time(), 0.25f);
    // Two frames plus six make 8 * 0.125 = 1 s, exactly the clip's length, so the last key is
    // reached without overshoot.
    frames(6);
    EXPECT_FLOAT_EQ(lamp->glow, 10);
    EXPECT_FALSE(animator.is_playing());
    EXPECT_FLOAT_EQ(animator.normalized_time(), 1);
    lamp->glow = 3;  // nothing writes it any more
    frames(2);
    EXPECT_FLOAT_EQ(lamp->glow, 3);
}

// Four frames reach 0.5 s, halfway between the keys: x goes from 0 to 4 and reads 2, the angle
// reads 45. The bool does not blend; it takes its second key exactly at 0.5. A track without a
// path applies to the animator's own object.
TEST_F(AnimatorTest, TransformColourAndBoolTracksReachTheirTargets) {
    Animator& animator = make(R"({"length": 1, "tracks": [
        {"path": "Arm", "property": "position", "keys": [[0, [0, 0, 0]], [1, [4, 0, -2]]]},
        {"path": "Arm", "property": "rotation", "keys": [[0, [0, 0, 0]], [1, [0, 90, 0]]]},
        {"property": "scale", "keys": [[0, [1, 1, 1]], [1, [3, 3, 3]]]},
        {"property": "Lamp.tint", "keys": [[0, "#000000"], [1, "#FFFFFF"]]},
        {"property": "Lamp.lit", "keys": [[0, false], [0.5, true]]}]})",
                              "Spot");
    GameObject& arm = world.create("Arm", &animator.game_object());
    animator.play("main");  // binds again now that the child exists
    frames(4);
    EXPECT_FLOAT_EQ(arm.transform().local_position.x, 2);
    EXPECT_FLOAT_EQ(arm.transform().local_position.z, -1);
    EXPECT_NEAR(arm.transform().local_euler_angles().y, 45, 1e-3f);
    EXPECT_FLOAT_EQ(animator.transform().local_scale.y, 2);
    EXPECT_FLOAT_EQ(lamp->tint.g, 0.5f);
    EXPECT_TRUE(lamp->lit);
}

// The third key also shows that the track still reaches the child while it is inactive; otherwise
// it could not be switched on again.
TEST_F(AnimatorTest, StepActiveTrackSwitchesAChild) {
    Animator& animator = make(R"({"length": 1, "tracks": [
        {"path": "Bulb", "property": "active", "keys": [[0, true], [0.5, false], [0.75, true]]}]})");
    GameObject& bulb = world.create("Bulb", &animator.game_object());
    animator.play("main");
    std::vector<bool> seen;
    for (int i = 0; i < 8; ++i) {
        frames(1);
        seen.push_back(bulb.active_self());
    }
    // Times 0.125 .. 1: off from 0.5, on again from 0.75.
    EXPECT_THAT(seen, ElementsAre(true, true, true, false, false, true, true, true));
}

constexpr std::string_view event_clip = R"({"length": 1, "tracks": [], "events": [
    {"time": 0, "call": "Ping"}, {"time": 0.5, "call": "Note", "arg": "mid"}, {"time": 1, "call": "Note", "arg": "end"}]})";

// A frame covers its start time but not its end, except that the clip's end belongs to the frame
// that reaches it. The four frames past the end show that the last event does not repeat.
TEST_F(AnimatorTest, EventsFireOncePerPassIncludingTheStartAndTheEnd) {
    make(event_clip);
    frames(12);
    // Frame 1 covers [0, 0.125), frame 5 [0.5, 0.625), frame 8 reaches the end.
    EXPECT_THAT(lamp->calls, ElementsAre("Ping@1", "mid@5", "end@8"));
}

TEST_F(AnimatorTest, LoopingClipFiresEachPassAgain) {
    make(R"({"length": 0.5, "loop": true, "events": [
        {"time": 0, "call": "Ping"}, {"time": 0.5, "call": "Note", "arg": "end"}]})");
    // Four frames make one pass. Frame 4 lands exactly on the end and fires "end", while the next
    // pass's event at time 0 waits for frame 5, the frame that covers it.
    frames(8);
    EXPECT_THAT(lamp->calls, ElementsAre("Ping@1", "end@4", "Ping@5", "end@8"));
}

TEST_F(AnimatorTest, ALongFrameRunsEveryPassItCovers) {
    Animator& animator = make(R"({"length": 0.1, "loop": true, "events": [
        {"time": 0, "call": "Ping"}, {"time": 0.1, "call": "Note", "arg": "end"}]})");
    // Events of successive passes keep their order within one frame: two full passes, then the
    // start of a third, which stops at 0.25 - 0.2 = 0.05 s.
    frames(1, 0.25f);  // 2.5 passes
    EXPECT_THAT(lamp->calls, ElementsAre("Ping@1", "end@1", "Ping@1", "end@1", "Ping@1"));
    EXPECT_NEAR(animator.time(), 0.05f, 1e-5f);
    EXPECT_TRUE(animator.is_playing());
}

TEST_F(AnimatorTest, SpeedScalesPlayback) {
    Animator& animator = make(glow_clip);
    animator.speed = 2;
    frames(2);
    EXPECT_FLOAT_EQ(lamp->glow, 5);
    frames(2);
    EXPECT_FLOAT_EQ(lamp->glow, 10);
    EXPECT_FALSE(animator.is_playing());
}

// A looping clip at the fastest speed a float holds covers more passes than an int counts:
// it runs the capped number of passes and stays inside the clip.
TEST_F(AnimatorTest, AnAbsurdSpeedStaysInsideALoopingClip) {
    Animator& animator = make(R"({"length": 0.001, "loop": true, "tracks": [
        {"property": "Lamp.glow", "keys": [[0, 0], [0.001, 10]]}]})");
    // One frame then advances about 4.3e37 s, or some 4.3e40 passes of 0.001 s. Converting such a
    // number to int is undefined in C++, so the count has to be limited first. The two bounds
    // below also fail for NaN, as comparisons with it are false.
    animator.speed = std::numeric_limits<float>::max();
    frames(2);
    EXPECT_GE(animator.time(), 0.0f);
    EXPECT_LE(animator.time(), 0.001f);
    EXPECT_TRUE(animator.is_playing());
}

// At speed zero a frame covers an empty span of clip time, so even an event at time 0 stays
// pending. It fires in frame 5, the first one that moves.
TEST_F(AnimatorTest, SpeedZeroHoldsEvenTheFirstEvent) {
    Animator& animator = make(event_clip);
    animator.speed = 0;
    frames(4);
    EXPECT_TRUE(lamp->calls.empty());
    animator.speed = 1;
    frames(1);
    EXPECT_THAT(lamp->calls, ElementsAre("Ping@5"));
}

TEST_F(AnimatorTest, PausedGameHoldsScaledPlaybackButNotUnscaled) {
    Animator& animator = make(glow_clip);
    world.time().scale = 0;
    frames(4);
    EXPECT_FLOAT_EQ(lamp->glow, 0);
    // The paused frames are not made up for: the clip starts from 0 here, and four frames give 0.5
    // s and a glow of 5.
    animator.unscaled = true;
    frames(4);
    EXPECT_FLOAT_EQ(lamp->glow, 5);
}

TEST_F(AnimatorTest, IntegerParameterPicksTheClip) {
    const std::string one = R"({"length": 1, "tracks": [{"property": "Lamp.glow", "keys": [[0, 1]]}]})";
    const std::string two = R"({"length": 1, "tracks": [{"property": "Lamp.glow", "keys": [[0, 2], [1, 3]]}]})";
    dir.write("one.json", one);
    dir.write("two.json", two);
    GameObject& object = world.create("Figure");
    object.set_active(false);
    lamp = &object.add_component<Lamp>();
    Animator& animator = object.add_component<Animator>();
    animator.clips = {{"idle", "one.json"}, {"one", "one.json"}, {"two", "two.json"}};
    animator.choices = {{"i", 1, "one"}, {"i", 2, "two"}};
    // Without this value activation would have no matching rule; with it, "two" is chosen over
    // "idle", which comes first in the list.
    animator.set_integer("i", 2);  // before activation: activation plays the chosen clip
    object.set_active(true);
    EXPECT_EQ(animator.current_clip(), "two");
    frames(4);
    EXPECT_FLOAT_EQ(lamp->glow, 2.5f);
    // Setting the value again must not restart the clip: going on gives 2 + 0.625 = 2.625, where a
    // restart would give 2.125.
    animator.set_integer("i", 2);  // the same clip goes on
    frames(1);
    EXPECT_FLOAT_EQ(lamp->glow, 2.625f);
    // The value is stored even though no choice matches it, so the parameter and the current clip
    // can disagree.
    animator.set_integer("i", 9);  // no rule: unchanged
    EXPECT_EQ(animator.current_clip(), "two");
    EXPECT_EQ(animator.get_integer("i"), 9);
    animator.set_integer("i", 1);
    EXPECT_EQ(animator.current_clip(), "one");
    frames(1);
    EXPECT_FLOAT_EQ(lamp->glow, 1);
    EXPECT_EQ(animator.get_integer("never set"), 0);
}

// Frame 2 ends at 0.25 s without covering it, so Switch runs in frame 3. The old clip's remaining
// event at the same time is dropped, and the new clip's event at time 0 waits for frame 4.
TEST_F(AnimatorTest, AnEventMayReplaceTheClip) {
    Animator& animator = make(R"({"length": 1, "events": [
        {"time": 0.25, "call": "Switch"}, {"time": 0.25, "call": "Note", "arg": "skipped"}]})");
    auto other = std::make_shared<engine::AnimationClip>();
    other->length = 1;
    other->events = {{0, "Note", "other"}};
    animator.add_clip("other", other);
    frames(4);
    EXPECT_EQ(animator.current_clip(), "other");
    EXPECT_THAT(lamp->calls, ElementsAre("other@4"));
}

TEST_F(AnimatorTest, ClipFilesAreParsedOnce) {
    Animator& first = make(glow_clip, "A");
    std::string error;
    auto clip = library.get("anim/A.json", error);
    ASSERT_TRUE(clip) << error;
    dir.write("anim/A.json", "not json");  // a cached clip is never read again
    GameObject& object = world.create("B");
    // This object is already active when its components are added, so the clip list comes too late
    // for activation and play is called by hand.
    object.add_component<Lamp>();
    Animator& second = object.add_component<Animator>();
    second.clips = {{"main", "anim/A.json"}};
    second.play("main");
    EXPECT_TRUE(second.is_playing());
    // Compares pointers, not contents: both lookups must return the same shared clip.
    EXPECT_EQ(library.get("anim/A.json", error), clip);
    EXPECT_TRUE(first.is_playing());
}

TEST_F(AnimatorTest, BrokenClipsAndBindingsAreReported) {
    // Must exist before the object is made, since activation binds the clip and reports the first
    // problems.
    test::ErrorLog log;
    Animator& animator = make(R"({"length": 1, "tracks": [
        {"path": "Missing", "property": "position", "keys": [[0, [0, 0, 0]]]},
        {"property": "Lamp.offset", "keys": [[0, 1]]},
        {"property": "Lamp.nothing", "keys": [[0, 1]]},
        {"property": "Ghost.glow", "keys": [[0, 1]]}],
        "events": [{"time": 0.5, "call": "Nobody"}, {"time": 0.5, "call": "Note", "arg": 3}]})");
    animator.play("absent");
    dir.write("broken.json", R"({"length": -1})");
    animator.clips.push_back({"broken", "broken.json"});
    animator.play("broken");
    // Neither the unknown name nor the file with a negative length displaced the clip that was
    // already current.
    EXPECT_EQ(animator.current_clip(), "main");
    const std::string all = ::testing::PrintToString(log.lines);
    EXPECT_THAT(all, HasSubstr("no object 'Missing'"));
    EXPECT_THAT(all, HasSubstr("Lamp.offset is a Vec3"));
    EXPECT_THAT(all, HasSubstr("no field 'nothing'"));
    EXPECT_THAT(all, HasSubstr("has no Ghost"));
    EXPECT_THAT(all, HasSubstr("method 'Nobody'"));
    EXPECT_THAT(all, HasSubstr("expected a string"));
    EXPECT_THAT(all, HasSubstr("no clip 'absent' (it has: main)"));
    EXPECT_THAT(all, HasSubstr("broken.json"));
    frames(8);  // what did bind still plays
    EXPECT_FALSE(animator.is_playing());
}

// The missing file is reported on activation even though nothing asks for the clip to play. The
// exact count also guards the index into the log below.
TEST_F(AnimatorTest, ClipFilesAreCheckedWhenTheObjectGoesLive) {
    test::ErrorLog log;
    GameObject& object = world.create("Crowd");
    object.set_active(false);
    Animator& animator = object.add_component<Animator>();
    animator.play_on_awake = false;
    animator.clips = {{"wave", "anim/missing.json"}};
    object.set_active(true);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], HasSubstr("Animator on 'Crowd': clip 'wave': anim/missing.json"));
}

TEST_F(AnimatorTest, SceneFileConfiguresClipsAndChoices) {
    dir.write("glow.json", glow_clip);
    dir.write("scenes/s.json", R"({"objects": [{"name": "Fan", "components": [
        {"type": "Lamp"},
        {"type": "Animator", "clips": [{"name": "a", "file": "glow.json"}],
         "choices": [{"parameter": "i", "value": 3, "clip": "a"}], "speed": 4, "play_on_awake": false}]}]})");
    std::string error;
    auto build = loader.build_file("scenes/s.json", error);
    ASSERT_TRUE(build) << error;
    // The built objects are moved into the world here, so the test looks them up through the world
    // from now on.
    world.adopt(std::move(build->objects), build->roots);
    GameObject* fan = world.find("Fan");
    ASSERT_TRUE(fan);
    Animator& animator = *fan->get_component<Animator>();
    EXPECT_FALSE(animator.is_playing());
    // Choosing a clip by parameter starts it even with play_on_awake off. One frame at speed 4
    // covers 0.5 s, hence a glow of 5.
    animator.set_integer("i", 3);
    frames(1);
    EXPECT_FLOAT_EQ(fan->get_component<Lamp>()->glow, 5);
}

// Clips come from every mount, the front copy first; a clip read before a bundle arrived is
// read again from it, and one made in code stays.
TEST_F(AnimatorTest, ClipsComeFromEveryMountAndTheFrontCopyReplacesOneReadBefore) {
    dir.write("clips/shipped.json", R"({"length": 1, "tracks": []})");
    dir.write("clips/both.json", R"({"length": 1, "tracks": []})");
    library.add("clips/made.json", engine::AnimationClip{});
    std::string error;
    // Reads this file before the bundle is mounted, so the library already holds the copy of
    // length 1 that the front mount must replace.
    ASSERT_TRUE(library.get("clips/both.json", error)) << error;
    EXPECT_FLOAT_EQ(library.get("clips/both.json", error)->length, 1);

    test::ContentDir bundle;
    bundle.write("clips/level.json", R"({"length": 3, "tracks": []})");
    bundle.write("clips/both.json", R"({"length": 2, "tracks": []})");
    dir.mounts().mount_front(std::make_shared<engine::FolderSource>(bundle.path()));
    // Three cases: a file present just in the rear mount, one present just in the bundle, and one
    // in both, where the bundle's length of 2 wins. The first element names std::pair so that the
    // list's type can be deduced.
    for (const auto& [file, length] : {std::pair{"clips/shipped.json", 1.0f}, {"clips/level.json", 3.0f},
                                       {"clips/both.json", 2.0f}}) {
        const auto clip = library.get(file, error);
        ASSERT_TRUE(clip) << file << ": " << error;
        EXPECT_FLOAT_EQ(clip->length, length) << file;
    }
    EXPECT_TRUE(library.get("clips/made.json", error));
    EXPECT_FALSE(library.get("clips/gone.json", error));
    EXPECT_THAT(error, ::testing::HasSubstr("clips/gone.json: in no content mount"));
}

}  // namespace
