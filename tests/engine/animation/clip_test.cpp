/*
 * Parses small JSON clips in memory and checks both the clip that comes out and the error text
 * when a clip is refused. Text goes through two stages, parse_json for syntax and then parse_clip
 * for meaning, and the two helpers below wrap that path: one for clips that must load, one for
 * clips that must be refused. Good clips are then sampled through their tracks, while bad ones are
 * compared by fragments of the message. The last test stays at the first stage, because its
 * numbers never get as far as a clip.
 */
#include "engine/animation/animation_clip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using engine::AnimationClip;
using ::testing::HasSubstr;

namespace {

// Uses EXPECT and not ASSERT because an ASSERT macro returns void and would not compile in a
// function that returns a clip. A refused clip is recorded as a failure here and comes back as an
// empty AnimationClip.
AnimationClip parse(std::string_view json) {
    std::string error;
    auto doc = engine::parse_json(json, error);
    EXPECT_TRUE(doc) << error;
    auto clip = engine::parse_clip(*doc, "anim/test.json", error);
    EXPECT_TRUE(clip) << error;
    return clip ? *clip : AnimationClip{};
}

// The JSON passed in must be well formed, so that the refusal comes from parse_clip and not from
// the JSON parser. A clip that is accepted by mistake fails here.
std::string parse_error(std::string_view json) {
    std::string error;
    auto doc = engine::parse_json(json, error);
    EXPECT_TRUE(doc) << error;
    EXPECT_FALSE(engine::parse_clip(*doc, "anim/bad.json", error));
    return error;
}

struct SampleCase {
    const char* interpolation;
    float t;
    float expected;
};

TEST(AnimationClip, FloatKeysFollowTheirInterpolation) {
    // The keys are 0 at 0 s, 10 at 1 s and 0 at 2 s. Linear at 1.5 is halfway down from 10, so 5;
    // times before the first key or after the last hold that key's value. Smooth at 0.25 is 3t² -
    // 2t³ = 0.1875 - 0.03125 = 0.15625, times 10. Step keeps the earlier key until the next one's
    // exact time, hence 0 at 0.99 and 10 at 1.
    const SampleCase cases[] = {
        {"linear", 0.25f, 2.5f},    {"linear", 0.5f, 5}, {"linear", 1.5f, 5}, {"linear", -1, 0},   {"smooth", 0.5f, 5},
        {"smooth", 0.25f, 1.5625f}, {"step", 0.99f, 0},  {"step", 1, 10},     {"step", 1.75f, 10}, {"linear", 3, 0},
    };
    for (const auto& c : cases) {
        // Interpolation belongs to the track's JSON, so each case parses a clip of its own.
        const AnimationClip clip = parse(std::string(R"({"length": 2, "tracks": [{"property": "Lamp.glow",
            "interpolation": ")") + c.interpolation +
                                         R"(", "keys": [[0, 0], [1, 10], [2, 0]]}]})");
        ASSERT_EQ(clip.tracks.size(), 1u);
        EXPECT_NEAR(clip.tracks[0].sample(0, c.t), c.expected, 1e-5f) << c.interpolation << " at " << c.t;
    }
}

TEST(AnimationClip, KeysWithTangentsKeepThem) {
    // A flat key followed by a linear one: the explicit tangents shape only their own ends.
    const AnimationClip clip = parse(R"({"length": 1, "tracks": [{"property": "Lamp.glow",
        "keys": [[1, 4], [0, 0, 0, 0]]}]})");
    // The four-number key holds time, value and two tangents; the two-number key has none and
    // takes the slope of its segment, (4 - 0) / (1 - 0) = 4.
    const auto& keys = clip.tracks[0].channels[0].keys;
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].time, 0);  // sorted
    EXPECT_EQ(keys[0].out_tangent, 0);
    EXPECT_EQ(keys[1].in_tangent, 4);
}

TEST(AnimationClip, VectorColourAndBoolTracks) {
    // Keys and events are partly listed out of time order on purpose, and the "events" sit beside
    // the tracks, so one clip covers sorting, the track kinds and the optional event argument.
    const AnimationClip clip = parse(R"({"length": 1, "loop": true, "tracks": [
        {"path": "Arm/Hand", "property": "position", "keys": [[0, [0, 0, 0]], [1, [4, 2, -2]]]},
        {"property": "Lamp.tint", "keys": [[0, "#000000"], [1, [1, 1, 1, 0]]]},
        {"property": "active", "keys": [[0.5, false], [0, true]]}],
        "events": [{"time": 1, "call": "End"}, {"time": 0, "call": "Begin", "arg": "x"}]})");
    ASSERT_EQ(clip.tracks.size(), 3u);
    EXPECT_TRUE(clip.loop);
    EXPECT_EQ(clip.tracks[0].path, "Arm/Hand");
    EXPECT_EQ(clip.tracks[0].property, engine::TrackProperty::Position);
    // Channel 1 is y, which runs from 0 to 2 over the second, so it is 1 halfway.
    EXPECT_FLOAT_EQ(clip.tracks[0].sample(1, 0.5f), 1);
    EXPECT_EQ(clip.tracks[1].kind, engine::TrackKind::Color);
    // Channel 3 is alpha. "#000000" gives no alpha and counts as opaque, so the track fades from 1
    // to 0 and stands at 0.75 after a quarter of the second.
    EXPECT_FLOAT_EQ(clip.tracks[1].sample(3, 0.25f), 0.75f);
    EXPECT_EQ(clip.tracks[1].class_name, "Lamp");
    EXPECT_EQ(clip.tracks[1].field_name, "tint");
    // Bool tracks step: true from 0 holds right up to the key at 0.5, and the new value applies at
    // that very time.
    EXPECT_TRUE(clip.tracks[2].sample_bool(0.49f));
    EXPECT_FALSE(clip.tracks[2].sample_bool(0.5f));
    ASSERT_EQ(clip.events.size(), 2u);
    EXPECT_EQ(clip.events[0].method, "Begin");  // sorted by time
    EXPECT_EQ(clip.events[0].argument, engine::Value("x"));
    EXPECT_TRUE(clip.events[1].argument.is_null());
}

TEST(AnimationClip, BadFilesNameTheFileAndTheFault) {
    // Each fragment is the part of the message that leads an author to the fault: the key, the bad
    // value, or the index of the track, key or event, counted from 0. Tangents are refused on the
    // vector key, though a float key takes them.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"tracks": []})", "length"},
        {R"({"length": 0})", "length"},
        {R"({"length": 1, "speed": 2})", "unknown key 'speed'"},
        {R"({"length": 1, "tracks": [{"property": "colour", "keys": [[0, 1]]}]})", "property 'colour'"},
        {R"({"length": 1, "tracks": [{"property": "Lamp.", "keys": [[0, 1]]}]})", "property 'Lamp.'"},
        {R"({"length": 1, "tracks": [{"property": "Lamp.glow", "keys": []}]})", "track 0"},
        {R"({"length": 1, "tracks": [{"property": "Lamp.glow", "keys": [[0, 1], [1, true]]}]})", "key 1"},
        {R"({"length": 1, "tracks": [{"property": "position", "keys": [[0, [1, 2]]]}]})", "3 numbers"},
        {R"({"length": 1, "tracks": [{"property": "active", "keys": [[0, 1]]}]})", "true or false"},
        {R"({"length": 1, "tracks": [{"property": "scale", "keys": [[0, [1, 1, 1], 0, 0]]}]})", "tangents"},
        {R"({"length": 1, "tracks": [{"property": "Lamp.glow", "interpolation": "cubic", "keys": [[0, 1]]}]})",
         "interpolation 'cubic'"},
        {R"({"length": 1, "events": [{"time": 2, "call": "End"}]})", "event 0: time"},
        {R"({"length": 1, "events": [{"time": 0.5}]})", "\"call\""},
    };
    for (const auto& [json, fault] : cases) {
        const std::string error = parse_error(json);
        EXPECT_THAT(error, HasSubstr("anim/bad.json")) << json;
        EXPECT_THAT(error, HasSubstr(fault)) << json;
    }
}

// Numbers that would overflow a float, a length that a float holds as 0, times past any
// clip: errors, never a clip that divides by zero or converts out of range.
TEST(AnimationClip, HostileNumbersAreErrors) {
    // A float tops out near 3.4e38, so 1e39 does not fit, and 1e-50 would round to 0. The event at
    // -1e-300 would also become zero as a float, so it can be refused as negative only while it is
    // still a double.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"length": 1e-50, "loop": true})", "\"length\": seconds from 0.001 to 3600, found number 1e-50"},
        {R"({"length": 1e300})", "found number 1e+300"},
        {R"({"length": -0.0})", "\"length\""},
        {R"({"length": 1, "tracks": [{"property": "Lamp.glow", "keys": [[1e300, 0]]}]})", "key 0: a key's time"},
        {R"({"length": 1, "tracks": [{"property": "Lamp.glow", "keys": [[0, 1e39]]}]})", "within a float's range"},
        {R"({"length": 1, "tracks": [{"property": "position", "keys": [[0, [0, 1e39, 0]]]}]})", "item 1"},
        {R"({"length": 1, "tracks": [{"property": "Lamp.glow", "keys": [[0, 0, 1e39, 0]]}]})", "tangents"},
        {R"({"length": 1, "events": [{"time": 1e300, "call": "End"}]})", "event 0: time 1e+300 lies outside"},
        {R"({"length": 1, "events": [{"time": -1e-300, "call": "End"}]})", "event 0: time"},
    };
    for (const auto& [json, fault] : cases) {
        const std::string error = parse_error(json);
        EXPECT_THAT(error, HasSubstr("anim/bad.json")) << json;
        EXPECT_THAT(error, HasSubstr(fault)) << json;
    }
}

TEST(AnimationClip, NumbersBeyondADoubleAreJsonErrors) {
    // A double ends near 1.8e308, so 1e999 already fails in parse_json. That is why parse_error,
    // which expects the JSON stage to succeed, is not used here.
    for (const char* json : {R"({"length": 1e999})", R"({"length": 1, "events": [{"time": -1e999, "call": "X"}]})"}) {
        std::string error;
        EXPECT_FALSE(engine::parse_json(json, error)) << json;
        EXPECT_THAT(error, HasSubstr("number overflow parsing '")) << json;
    }
}

}  // namespace
