#pragma once
// Animator: plays animation clips on its object. Clips are named in the scene and read from
// clip files through the world's ClipLibrary; integer parameters pick a clip through a small
// table (parameter value -> clip). Playback runs on the scaled clock (frozen at time scale 0)
// unless `unscaled` is set, at `speed` times real pace.
//
//   { "type": "Animator", "clips": [ { "name": "Idle1", "file": "animations/idle1.json" } ],
//     "choices": [ { "parameter": "i", "value": 1, "clip": "Idle1" } ], "speed": 1 }

#include "engine/animation/animation_clip.h"
#include "engine/core/component.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct FieldInfo;

struct AnimatorClip {
    std::string name;
    std::string file;  // a clip file of the content folder
    static void describe(StructBuilder<AnimatorClip>& s) {
        s.field("name", &AnimatorClip::name).field("file", &AnimatorClip::file);
    }
};

struct ClipChoice {
    std::string parameter;
    int value = 0;
    std::string clip;
    static void describe(StructBuilder<ClipChoice>& s) {
        s.field("parameter", &ClipChoice::parameter)
            .field("value", &ClipChoice::value)
            .field("clip", &ClipChoice::clip);
    }
};

class Animator final : public Component {
public:
    static constexpr std::string_view class_name = "Animator";
    static void describe(ClassBuilder<Animator>& c);

    // Scene fields.
    std::vector<AnimatorClip> clips;
    std::vector<ClipChoice> choices;  // the first rule whose parameter holds its value wins
    std::string default_clip;         // played on activation when no rule holds; empty: the first clip
    bool play_on_awake = true;
    float speed = 1;        // playback speed; 0 holds the pose; below 0 counts as 0
    bool unscaled = false;  // advance on the real clock (plays on while the game is paused)

    // Starts clip `name` from its beginning. An unknown or unloadable clip logs an error
    // and leaves playback as it was.
    void play(const std::string& name);
    // Stops playback; the pose stays.
    void stop();
    bool is_playing() const { return playing_; }
    const std::string& current_clip() const { return current_name_; }
    // Seconds into the current pass, and the same as a fraction 0..1 of the clip's length.
    float time() const { return time_; }
    float normalized_time() const;

    // Integer parameters (0 until set). Setting one plays the clip its rule picks, unless
    // that clip is already playing.
    void set_integer(std::string_view name, int value);
    int get_integer(std::string_view name) const;

    // A clip made in code, under a name of this animator.
    void add_clip(std::string name, std::shared_ptr<const AnimationClip> clip);

protected:
    void on_create() override;
    void on_activate() override;
    void on_frame() override;

private:
    struct BoundTrack {
        const AnimationTrack* track = nullptr;
        Ref<GameObject> object;
        Ref<Component> component;  // Field tracks
        const FieldInfo* field = nullptr;
    };
    struct BoundEvent {
        const AnimationEvent* event = nullptr;
        std::vector<std::pair<Ref<Component>, std::function<void()>>> calls;
    };

    std::shared_ptr<const AnimationClip> find_clip(const std::string& name);
    const ClipChoice* chosen() const;
    void bind(const std::string& where);
    void advance(float seconds);
    void apply(float t);
    // Calls the events in [from, to), or [from, to] when `to_inclusive`; false when a call
    // replaced or stopped the playback.
    bool fire(float from, float to, bool to_inclusive);
    std::string describe_self() const;

    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> loaded_;
    std::map<std::string, int, std::less<>> parameters_;
    std::shared_ptr<const AnimationClip> current_;
    std::string current_name_;
    std::vector<BoundTrack> tracks_;
    std::vector<BoundEvent> events_;
    float time_ = 0;
    bool playing_ = false;
    std::uint64_t generation_ = 0;                   // bumped by play and stop, so events can tell
    static constexpr int max_passes_per_frame = 64;  // events of a very short looping clip
};

}  // namespace engine
