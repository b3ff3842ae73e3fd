/*
 * Turns a parsed clip document into an AnimationClip and samples the finished tracks at a given
 * time. parse_clip() checks the top level and hands tracks and events one by one to a ClipReader;
 * the first problem puts a message in the shared error string and drops the whole clip, so the
 * caller gets a complete clip or none. The length has to be read before the events, which are
 * checked against it. Keys and events are sorted and linear tangents worked out while reading, and
 * sampling relies on that order.
 */
#include "engine/animation/animation_clip.h"

#include "engine/core/codec.h"
#include "engine/core/input_limits.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine {

// Step tracks hold the last key at or before t; others go through the curve. With step keys (0, 1)
// and (2, 5), t = 1.9 gives 1, t = 2 gives 5 and t = -1 gives the first key's 1. `channel` is not
// checked and must be below channels.size().
float AnimationTrack::sample(std::size_t channel, float t) const {
    const Curve& curve = channels[channel];
    if (!step || curve.keys.empty()) return curve.evaluate(t);
    float value = curve.keys.front().value;
    for (const Keyframe& k : curve.keys) {
        // A key counts from its own time on, and of several keys at one time the last in the list
        // wins.
        if (k.time > t) break;
        value = k.value;
    }
    return value;
}

// Scans from the first key on each call and keeps no position, so t may jump back, as it does when
// a clip loops. A track without keys reads as false.
bool AnimationTrack::sample_bool(float t) const {
    if (bool_keys.empty()) return false;
    bool value = bool_keys.front().value;
    for (const BoolKey& k : bool_keys) {
        if (k.time > t) break;
        value = k.value;
    }
    return value;
}

namespace {

// Exists during reading alone: a finished track keeps just the `step` flag, and Linear and Smooth
// differ only in the tangents written into its keys.
enum class Interpolation { Linear, Smooth, Step };

// The g format drops trailing zeros, so 90 prints as "90" and not "90.000000".
std::string limit_text() { return fmt::format("{:g}", limits::max_clip_seconds); }

// A time in seconds within the clip limits, as a float.
bool seconds(const Value& v, float& out) {
    // The limit is tested before the value is narrowed to float. A NaN fails the comparison, and
    // negative times pass because the magnitude is what counts.
    return v.is_number() && std::fabs(v.as_number()) <= limits::max_clip_seconds && number_as_float(v, out);
}

// Borrows the file name and the caller's error string, so both must outlive the reader. Its read
// functions return false once fail() has filled in the message.
struct ClipReader {
    std::string_view file;
    std::string& error;

    // Always returns false, so a caller can report and leave in one statement. The message reads
    // "file: track 0: what is wrong".
    bool fail(const std::string& where, const std::string& what) {
        error = std::string(file) + ": " + where + ": " + what;
        return false;
    }

    // Sets the property and, except for Class.field names, the value kind too. The split is at the
    // first dot: "Image.fill_amount" gives class "Image" and field "fill_amount".
    bool read_property(const std::string& where, const std::string& name, AnimationTrack& track) {
        if (name == "active") {
            track.property = TrackProperty::Active;
            track.kind = TrackKind::Bool;
        } else if (name == "position" || name == "rotation" || name == "scale") {
            track.property = name == "position"   ? TrackProperty::Position
                             : name == "rotation" ? TrackProperty::Rotation
                                                  : TrackProperty::Scale;
            track.kind = TrackKind::Vec3;
        } else {
            const auto dot = name.find('.');
            // Rejects a name with no dot, one that starts with it (".x") and one whose first dot
            // is the last character ("x.").
            if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
                return fail(where,
                            "property '" + limits::shorten(name) + "' is none of active, position, rotation, scale or Class.field");
            track.property = TrackProperty::Field;
            track.class_name = name.substr(0, dot);
            track.field_name = name.substr(dot + 1);
            // The field's type (float, Color or bool) is known only when bound; the keys tell it.
        }
        return true;
    }

    // Reads one key's value into `values` (1, 3 or 4 floats) or `flag`; sets the kind of a
    // Field track from its first key.
    bool read_key_value(const std::string& where, const Value& v, AnimationTrack& track, bool first,
                        std::vector<float>& values, bool& flag) {
        // Anything that is neither bool nor number is taken as a colour, and the colour codec then
        // reports what does not fit. Later keys must match the first: after [0, 1], a key [1,
        // true] is an error.
        if (track.property == TrackProperty::Field && first) {
            track.kind = v.is_bool() ? TrackKind::Bool : v.is_number() ? TrackKind::Float : TrackKind::Color;
        }
        // Carries the codec's error text back for the message.
        ReadContext ctx;
        switch (track.kind) {
            case TrackKind::Bool:
                if (!v.is_bool()) return fail(where, "expected true or false, found " + describe_value(v));
                flag = v.as_bool();
                return true;
            case TrackKind::Float: {
                float f = 0;
                if (!number_as_float(v, f))
                    return fail(where, "expected a number within a float's range, found " + describe_value(v));
                values = {f};
                return true;
            }
            case TrackKind::Vec3: {
                Vec3 p;
                if (!Codec<Vec3>::read(v, p, ctx)) return fail(where, ctx.error);
                values = {p.x, p.y, p.z};
                return true;
            }
            case TrackKind::Color: {
                Color c;
                if (!Codec<Color>::read(v, c, ctx)) return fail(where, ctx.error);
                values = {c.r, c.g, c.b, c.a};
                return true;
            }
        }
        return false;
    }

    // Works in two passes: all keys are read and checked first, then sorted and given tangents,
    // because a slope needs the neighbours in time order, and the file may list keys in any order.
    bool read_keys(const std::string& where, const Value& keys, Interpolation interpolation, AnimationTrack& track) {
        if (!keys.is_array() || keys.as_array().empty())
            return fail(where, "expected \"keys\": a list of at least one key");
        // The flag is needed because a written tangent of 0 looks the same as the default 0.
        struct Key {
            Keyframe frame;
            bool own_tangents = false;
        };
        // Indexed by channel first and then by key, so each channel can become a curve of its own.
        std::vector<std::vector<Key>> channels;
        for (std::size_t i = 0; i < keys.as_array().size(); ++i) {
            const Value& key = keys.as_array()[i];
            const std::string at = where + ", key " + std::to_string(i);
            // Anything but a list counts as 0 entries and is rejected below before its elements
            // are touched.
            const std::size_t n = key.is_array() ? key.as_array().size() : 0;
            if ((n != 2 && n != 4) || !key.as_array()[0].is_number())
                return fail(at, "expected [time, value] or [time, value, in, out], found " + describe_value(key));
            float time = 0;
            if (!seconds(key.as_array()[0], time))
                return fail(at, "a key's time is -" + limit_text() + " to " + limit_text() + " seconds, found " +
                                    describe_value(key.as_array()[0]));
            std::vector<float> values;
            bool flag = false;
            if (!read_key_value(at, key.as_array()[1], track, i == 0, values, flag)) return false;
            if (track.kind == TrackKind::Bool) {
                // Bool keys go straight to bool_keys and skip the channel lists, so this is where
                // their extra entries are caught.
                if (n != 2) return fail(at, "a true/false key has no tangents");
                track.bool_keys.push_back({time, flag});
                continue;
            }
            float in = 0, out = 0;
            if (n == 4) {
                // A key has room for a single in/out pair, while vectors and colours have three or
                // four channels.
                if (track.kind != TrackKind::Float) return fail(at, "only number keys take tangents");
                if (!number_as_float(key.as_array()[2], in) || !number_as_float(key.as_array()[3], out))
                    return fail(at, "tangents must be numbers within a float's range");
            }
            // Sized by the first key. The kind is fixed from then on, so later keys bring the same
            // number of values and the index stays in range.
            if (channels.empty()) channels.resize(values.size());
            for (std::size_t c = 0; c < values.size(); ++c) channels[c].push_back({{time, values[c], in, out}, n == 4});
        }
        if (track.kind == TrackKind::Bool) {
            // Stable, so keys with equal times keep their file order and the later one wins when
            // sampled. The file's interpolation setting has no effect on these tracks.
            std::stable_sort(track.bool_keys.begin(), track.bool_keys.end(),
                             [](const auto& a, const auto& b) { return a.time < b.time; });
            track.step = true;
            return true;
        }
        track.step = interpolation == Interpolation::Step;
        for (auto& list : channels) {
            // Keeping file order at equal times allows a jump: of two keys at 1 s, the first ends
            // the segment before and the second starts the one after.
            std::stable_sort(list.begin(), list.end(),
                             [](const Key& a, const Key& b) { return a.frame.time < b.frame.time; });
            // Linear keys take the slope of each segment on both of its ends; keys written
            // with tangents keep theirs; smooth keys stay flat.
            if (interpolation == Interpolation::Linear) {
                // Keys (0, 0) and (1.5, 40) give a slope of about 26.67 on the first key's out
                // side and the second's in side. A middle key gets a different slope on each side,
                // and the outer ends of the first and last key stay as read.
                for (std::size_t i = 0; i + 1 < list.size(); ++i) {
                    const float dt = list[i + 1].frame.time - list[i].frame.time;
                    // Two keys at the same time have no slope; dividing by the zero gap would put
                    // infinity or NaN into the curve.
                    if (dt <= 0) continue;
                    const float slope = (list[i + 1].frame.value - list[i].frame.value) / dt;
                    if (!list[i].own_tangents) list[i].frame.out_tangent = slope;
                    if (!list[i + 1].own_tangents) list[i + 1].frame.in_tangent = slope;
                }
            }
            Curve curve;
            for (const Key& k : list) curve.keys.push_back(k.frame);
            // Pushed in the order x, y, z or r, g, b, a, which Animator::apply() reads back by
            // index.
            track.channels.push_back(std::move(curve));
        }
        return true;
    }

    // Fills a local track and moves it into the clip only when all of it was read.
    bool read_track(std::size_t index, const Value& v, AnimationClip& clip) {
        const std::string where = "track " + std::to_string(index);
        if (!v.is_object()) return fail(where, "expected an object, found " + describe_value(v));
        AnimationTrack track;
        // Unknown names are refused, so a misspelt optional key such as "interpolation" is an
        // error and does not quietly fall back to the default.
        for (const auto& [key, item] : v.as_object()) {
            if (key != "path" && key != "property" && key != "interpolation" && key != "keys")
                return fail(where, "unknown key '" + limits::shorten(key) + "'");
        }
        const Value* path = v.find("path");
        if (path && !path->is_string()) return fail(where, "\"path\" must be a string");
        if (path) track.path = path->as_string();
        const Value* property = v.find("property");
        if (!property || !property->is_string()) return fail(where, "expected \"property\": a string");
        if (!read_property(where, property->as_string(), track)) return false;
        Interpolation interpolation = Interpolation::Linear;
        if (const Value* i = v.find("interpolation")) {
            if (!i->is_string()) return fail(where, "\"interpolation\" must be a string");
            if (i->as_string() == "linear")
                interpolation = Interpolation::Linear;
            else if (i->as_string() == "smooth")
                interpolation = Interpolation::Smooth;
            else if (i->as_string() == "step")
                interpolation = Interpolation::Step;
            else
                return fail(where, "interpolation '" + limits::shorten(i->as_string()) + "' is none of linear, smooth, step");
        }
        const Value* keys = v.find("keys");
        if (!keys) return fail(where, "expected \"keys\": a list of at least one key");
        // The property goes into the location too, so a bad key is reported as "track 2
        // (Image.fill_amount), key 0".
        if (!read_keys(where + " (" + property->as_string() + ")", *keys, interpolation, track)) return false;
        clip.tracks.push_back(std::move(track));
        return true;
    }

    // Needs clip.length to be set already, since the event's time is checked against it.
    bool read_event(std::size_t index, const Value& v, AnimationClip& clip) {
        const std::string where = "event " + std::to_string(index);
        if (!v.is_object()) return fail(where, "expected an object, found " + describe_value(v));
        for (const auto& [key, item] : v.as_object())
            if (key != "time" && key != "call" && key != "arg") return fail(where, "unknown key '" + limits::shorten(key) + "'");
        const Value* time = v.find("time");
        const Value* call = v.find("call");
        if (!time || !time->is_number()) return fail(where, "expected \"time\": a number");
        if (!call || !call->is_string() || call->as_string().empty())
            return fail(where, "expected \"call\": a method name");
        const double at = time->as_number();
        // Both ends are allowed; an event exactly at the length fires as the pass completes. The
        // negated form also turns away NaN.
        if (!(at >= 0 && at <= double(clip.length)))
            return fail(where, "time " + limits::shorten(to_json(*time)) + " lies outside the clip (0 to " +
                                   std::to_string(clip.length) + ")");
        AnimationEvent event{std::min(float(at), clip.length), call->as_string(), {}};
        // Without "arg" the argument stays null, so a written null means the same as leaving it
        // out.
        if (const Value* arg = v.find("arg")) event.argument = *arg;
        clip.events.push_back(std::move(event));
        return true;
    }
};

}  // namespace

// On failure returns nullopt with `error` set; on success `error` is left as it was. Tracks and
// events are both optional, so a document with just a length is a valid clip.
std::optional<AnimationClip> parse_clip(const Value& document, std::string_view file, std::string& error) {
    ClipReader reader{file, error};
    if (!document.is_object()) {
        reader.fail("clip", "expected an object, found " + describe_value(document));
        return std::nullopt;
    }
    AnimationClip clip;
    for (const auto& [key, item] : document.as_object()) {
        if (key != "length" && key != "loop" && key != "tracks" && key != "events") {
            reader.fail("clip", "unknown key '" + limits::shorten(key) + "'");
            return std::nullopt;
        }
    }
    const Value* length = document.find("length");
    // Animator divides by the length, so the lower limit matters beyond this check. The negated
    // comparison refuses NaN as well.
    if (!length || !length->is_number() || !(length->as_number() >= limits::min_clip_seconds) ||
        length->as_number() > limits::max_clip_seconds) {
        reader.fail("clip", "expected \"length\": seconds from " + fmt::format("{:g}", limits::min_clip_seconds) +
                                " to " + limit_text() + (length ? ", found " + describe_value(*length) : std::string()));
        return std::nullopt;
    }
    // Has to come before the events are read, whatever order the document lists its keys in.
    clip.length = float(length->as_number());
    if (const Value* loop = document.find("loop")) {
        if (!loop->is_bool()) {
            reader.fail("clip", "\"loop\" must be true or false");
            return std::nullopt;
        }
        clip.loop = loop->as_bool();
    }
    if (const Value* tracks = document.find("tracks")) {
        if (!tracks->is_array()) {
            reader.fail("clip", "\"tracks\" must be a list");
            return std::nullopt;
        }
        for (std::size_t i = 0; i < tracks->as_array().size(); ++i)
            if (!reader.read_track(i, tracks->as_array()[i], clip)) return std::nullopt;
    }
    if (const Value* events = document.find("events")) {
        if (!events->is_array()) {
            reader.fail("clip", "\"events\" must be a list");
            return std::nullopt;
        }
        for (std::size_t i = 0; i < events->as_array().size(); ++i)
            if (!reader.read_event(i, events->as_array()[i], clip)) return std::nullopt;
    }
    // Animator::fire() stops at the first event past its range, so it depends on this order.
    // Events at the same time keep their file order.
    std::stable_sort(clip.events.begin(), clip.events.end(),
                     [](const auto& a, const auto& b) { return a.time < b.time; });
    return clip;
}

}  // namespace engine
