#pragma once
// AnimationClip: keyframed tracks and timed events, plain data read from a clip file.
//
// A clip file holds
//   { "length": 1.5, "loop": false,
//     "tracks": [ { "path": "Panel", "property": "position", "interpolation": "linear",
//                   "keys": [ [0, [0, 0, 0]], [1.5, [0, 40, 0]] ] },
//                 { "path": "", "property": "active", "keys": [ [0, true], [1, false] ] },
//                 { "path": "Fill", "property": "Image.fill_amount", "keys": [ [0, 0], [1.5, 1, 0, 0] ] } ],
//     "events": [ { "time": 1.5, "call": "AnimEnd" }, { "time": 0.5, "call": "Flash", "arg": 2 } ] }
// `path` is relative to the animated object ("" is the object itself). Properties: "active",
// "position", "rotation" (Euler degrees), "scale" (all local), or "Class.field" naming a
// float, Color or bool field. A float key is [time, value] or [time, value, in, out] with
// explicit tangents; vector and colour keys hold a list (or "#RRGGBB") as their value.
// Interpolation of keys without tangents: "linear" (default), "smooth" (flat at each key) or
// "step" (hold until the next key); bool and active tracks always step.
// An event calls the named method on every component of the animated object that has it.

#include "engine/core/value.h"
#include "engine/math/curve.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class TrackProperty { Active, Position, Rotation, Scale, Field };
enum class TrackKind { Float, Vec3, Color, Bool };

struct AnimationTrack {
    std::string path;
    TrackProperty property = TrackProperty::Field;
    TrackKind kind = TrackKind::Float;
    std::string class_name, field_name;  // for Field tracks
    std::vector<Curve> channels;         // 1 (float), 3 (vector) or 4 (colour) curves
    bool step = false;                   // hold each key's value until the next key
    struct BoolKey {
        float time = 0;
        bool value = false;
    };
    std::vector<BoolKey> bool_keys;  // bool and active tracks, sorted by time

    // The value of channel `i` at time t.
    [[nodiscard]] float sample(std::size_t channel, float t) const;
    // The bool value at time t (the first key's before it).
    [[nodiscard]] bool sample_bool(float t) const;
};

struct AnimationEvent {
    float time = 0;
    std::string method;
    Value argument;  // null: the method takes no argument
};

struct AnimationClip {
    float length = 0;  // seconds
    bool loop = false;
    std::vector<AnimationTrack> tracks;
    std::vector<AnimationEvent> events;  // sorted by time
};

// Reads a parsed clip file; errors name `file`, the track or event and what is wrong.
[[nodiscard]] std::optional<AnimationClip> parse_clip(const Value& document, std::string_view file, std::string& error);

}  // namespace engine
