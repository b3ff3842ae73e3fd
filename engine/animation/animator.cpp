/*
 * Plays one clip at a time on a game object and its children. play() finds the clip and bind()
 * resolves its names into objects, fields and ready calls; after that each frame goes from
 * on_frame() to advance(), which moves the time, lets apply() write the sampled values and then
 * has fire() call the events passed. Bound tracks and events point into the current clip, so a
 * change of clip must be followed by bind(). play() and stop() raise generation_, which tells an
 * advance in progress that an event call has changed the playback.
 */
#include "engine/animation/animator.h"

#include "engine/animation/clip_library.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

#include <algorithm>
#include <cmath>

namespace engine {

// play and stop are registered as methods, so an event of a clip can call them on the Animator
// that is playing it; fire() has to cope with that.
void Animator::describe(ClassBuilder<Animator>& c) {
    c.field("clips", &Animator::clips)
        .field("choices", &Animator::choices)
        .field("default_clip", &Animator::default_clip)
        .field("play_on_awake", &Animator::play_on_awake)
        .field("speed", &Animator::speed)
        .field("unscaled", &Animator::unscaled)
        .method("play", &Animator::play)
        .method("stop", &Animator::stop);
}

// Stays at 1 after a clip without looping has ended, because the time is kept; 0 before the first
// play().
float Animator::normalized_time() const { return current_ ? time_ / current_->length : 0; }

// Replaces a clip stored under the same name. One that is playing goes on unchanged, as current_
// shares ownership of it.
void Animator::add_clip(std::string name, std::shared_ptr<const AnimationClip> clip) {
    loaded_[std::move(name)] = std::move(clip);
}

std::string Animator::describe_self() const { return "Animator on '" + path_of(game_object()) + "'"; }

// Clips already loaded or added by add_clip() come first, so they win over an entry of the same
// name in `clips`. Returns null after logging the reason.
std::shared_ptr<const AnimationClip> Animator::find_clip(const std::string& name) {
    if (auto it = loaded_.find(name); it != loaded_.end()) return it->second;
    auto entry = std::find_if(clips.begin(), clips.end(), [&](const AnimatorClip& c) { return c.name == name; });
    if (entry == clips.end()) {
        std::string names;
        for (const auto& c : clips) names += (names.empty() ? "" : ", ") + c.name;
        for (const auto& loaded : loaded_) {
            const std::string& n = loaded.first;
            // Lists an added clip only if `clips` has not named it already, so no name is shown
            // twice for being in both.
            if (std::none_of(clips.begin(), clips.end(), [&](const AnimatorClip& c) { return c.name == n; }))
                names += (names.empty() ? "" : ", ") + n;
        }
        log::error("{}: no clip '{}' (it has: {})", describe_self(), name, names.empty() ? "none" : names);
        return nullptr;
    }
    ClipLibrary* library = world().service<ClipLibrary>();
    if (!library) {
        log::error("{}: clip '{}' needs the world's clip library to read {}", describe_self(), name, entry->file);
        return nullptr;
    }
    std::string error;
    auto clip = library->get(entry->file, error);
    if (!clip) {
        log::error("{}: clip '{}': {}", describe_self(), name, error);
        return nullptr;
    }
    // Only a success is stored; after a failure the next request asks the library again and logs
    // again.
    loaded_.emplace(name, clip);
    return clip;
}

// An unknown or broken clip leaves the present one running. Playing the current name starts it
// again from 0, and the first values are written at the next advance.
void Animator::play(const std::string& name) {
    auto clip = find_clip(name);
    if (!clip) return;
    ++generation_;
    // This may free the old clip while tracks_ and events_ still point into it, so nothing may use
    // them before bind() has cleared them.
    current_ = std::move(clip);
    current_name_ = name;
    time_ = 0;
    playing_ = true;
    bind(describe_self() + ", clip '" + name + "'");
}

// Keeps the clip, its time and the values last written; the object stays in the pose it had.
void Animator::stop() {
    ++generation_;
    playing_ = false;
}

void Animator::set_integer(std::string_view name, int value) {
    parameters_.insert_or_assign(std::string(name), value);
    const ClipChoice* choice = chosen();
    // Setting the same value again does not restart a clip that is still running, but does replay
    // one that has ended or been stopped. With no matching choice the current clip goes on.
    if (choice && !(playing_ && current_name_ == choice->clip)) play(choice->clip);
}

// A parameter that was never set reads as 0, so a choice with value 0 matches from the start.
int Animator::get_integer(std::string_view name) const {
    auto it = parameters_.find(name);
    return it == parameters_.end() ? 0 : it->second;
}

// List order is priority, across parameters too. If the choices are a == 1 and then b == 2,
// setting b to 2 while a is 1 still yields the first.
const ClipChoice* Animator::chosen() const {
    for (const ClipChoice& choice : choices)
        if (get_integer(choice.parameter) == choice.value) return &choice;
    return nullptr;
}

// Every clip file is read when the object first goes live, so a broken one is reported as
// the scene starts rather than when the clip is first wanted.
void Animator::on_create() {
    // The result is dropped on purpose: a failure has been logged, and the other clips are still
    // read.
    for (const AnimatorClip& clip : clips) find_clip(clip.name);
}

void Animator::on_activate() {
    // The order of preference is a matching choice, the default clip, the first listed clip, and
    // last the first of those handed in through add_clip().
    if (!play_on_awake) return;
    if (const ClipChoice* choice = chosen())
        play(choice->clip);
    else if (!default_clip.empty())
        play(default_clip);
    else if (!clips.empty())
        play(clips.front().name);
    else if (!loaded_.empty())
        play(loaded_.begin()->first);
}

// Names become typed targets once per play, never in a tick.
void Animator::bind(const std::string& where) {
    tracks_.clear();
    events_.clear();
    GameObject& self = game_object();
    for (std::size_t i = 0; i < current_->tracks.size(); ++i) {
        const AnimationTrack& track = current_->tracks[i];
        const std::string at = where + ", track " + std::to_string(i);
        // A track that cannot be bound is logged and left out; the others still play.
        GameObject* object = track.path.empty() ? &self : self.find_child(track.path);
        if (!object) {
            log::error("{}: no object '{}' under it", at, track.path);
            continue;
        }
        BoundTrack bound{&track, object, nullptr, nullptr};
        if (track.property == TrackProperty::Field) {
            const ClassInfo* info = world().registry().find(track.class_name);
            for (const auto& c : object->components()) {
                // For a registered class a component of a derived class matches as well; otherwise
                // the exact name must agree. The first match on the object is taken.
                const bool match = info ? info->is_instance(*c) : c->info().name == track.class_name;
                if (match) {
                    bound.component = c.get();
                    break;
                }
            }
            if (!bound.component) {
                log::error("{}: '{}' has no {}", at, path_of(*object), track.class_name);
                continue;
            }
            bound.field = bound.component->info().field(track.field_name);
            const char* wanted = track.kind == TrackKind::Float   ? "float"
                                 : track.kind == TrackKind::Color ? "Color"
                                                                  : "bool";
            if (!bound.field) {
                log::error("{}: {} has no field '{}'", at, track.class_name, track.field_name);
                continue;
            }
            // apply() does not look at the result of the field's read, so a mismatch has to be
            // caught here.
            if (bound.field->type != wanted) {
                log::error("{}: {}.{} is a {}, the track's keys are {}", at, track.class_name, track.field_name,
                           bound.field->type, wanted);
                continue;
            }
        }
        tracks_.push_back(std::move(bound));
    }
    for (std::size_t i = 0; i < current_->events.size(); ++i) {
        const AnimationEvent& event = current_->events[i];
        BoundEvent bound{&event, {}};
        bool found = false;
        for (const auto& c : self.components()) {
            const MethodInfo* method = c->info().method(event.method);
            if (!method) continue;
            // Set before the argument is bound, so a wrong argument is not reported a second time
            // as a missing method.
            found = true;
            ReadContext ctx;
            ctx.registry = &world().registry();
            std::function<void()> call;
            // The argument is converted once for each component that has the method. One that
            // refuses it is logged and skipped, and the other receivers keep their call.
            if (!method->bind(*c, event.argument, ctx, call)) {
                log::error("{}, event {} ({}): {}", where, i, event.method, ctx.error);
                continue;
            }
            bound.calls.emplace_back(c.get(), std::move(call));
        }
        if (!found)
            log::error("{}, event {}: no component of '{}' has a method '{}'", where, i, path_of(self), event.method);
        // Added in the clip's order, even with no calls, so events_ stays sorted by time as fire()
        // expects.
        events_.push_back(std::move(bound));
    }
}

void Animator::on_frame() {
    if (!playing_ || !current_) return;
    const Time& clock = world().time();
    // A negative or NaN speed counts as 0: the time stands still, but the values are still written
    // each frame.
    advance((unscaled ? clock.real_delta : clock.frame_delta) * std::max(0.0f, speed));
}

void Animator::advance(float seconds) {
    const float length = current_->length;
    const float from = time_;
    if (!current_->loop) {
        // For a length of 1.5, a step of 0.2 from 1.4 ends the clip: the time becomes exactly 1.5
        // and events from 1.4 up to and including 1.5 fire.
        const bool ends = from + seconds >= length;
        time_ = ends ? length : from + seconds;
        apply(time_);
        // If an event called play() or stop(), fire() returns false and playing_ is left alone,
        // since it may now belong to a new clip.
        if (fire(from, time_, ends) && ends) playing_ = false;
        return;
    }
    // Each completed pass fires its events up to and including its end, the next from 0.
    const float total = from + seconds;
    const float cycles = std::floor(total / length);  // may be huge (a fast speed) or NaN
    // Capped while still a float, because converting a huge value to int is undefined. NaN fails
    // the test and gives 0 passes.
    const int passes = cycles > 0 ? int(std::min(cycles, float(max_passes_per_frame))) : 0;
    // With length 1.5, from 1.2 and a step of 2, the total is 3.2: 2 passes and a rest of 0.2,
    // firing 1.2 to 1.5, 0 to 1.5 and 0 to 0.2. Past the cap, fmod keeps the right phase while the
    // surplus passes fire nothing; an endless or NaN total restarts at 0.
    const float rest = cycles <= float(max_passes_per_frame) ? total - float(passes) * length
                       : std::isfinite(total)                ? std::fmod(total, length)
                                                             : 0.0f;
    // Rounding in the subtraction can leave the rest slightly outside the clip.
    time_ = std::clamp(rest, 0.0f, length);
    apply(time_);
    float pass_start = from;
    for (int p = 0; p < std::min(passes, max_passes_per_frame); ++p) {
        // After an event has replaced or stopped the clip, the remaining passes no longer apply.
        if (!fire(pass_start, length, true)) return;
        pass_start = 0;
    }
    // The end is left out and the next frame starts from it, so an event exactly there fires once,
    // in that frame.
    fire(pass_start, time_, false);
}

void Animator::apply(float t) {
    for (const BoundTrack& bound : tracks_) {
        const AnimationTrack& track = *bound.track;
        GameObject* object = bound.object.get();
        // A target destroyed since bind() reads as null and is skipped.
        if (!object) continue;
        // Called only for vector tracks, which have three channels; a float track has just one.
        auto vec = [&] { return Vec3{track.sample(0, t), track.sample(1, t), track.sample(2, t)}; };
        switch (track.property) {
            case TrackProperty::Active:
                object->set_active(track.sample_bool(t));
                break;
            case TrackProperty::Position:
                object->transform().local_position = vec();
                break;
            case TrackProperty::Rotation:
                // The three angles are interpolated before the conversion, so keys at 0 and 360
                // degrees make a full turn.
                object->transform().local_rotation = from_euler(vec());
                break;
            case TrackProperty::Scale:
                object->transform().local_scale = vec();
                break;
            case TrackProperty::Field: {
                Component* component = bound.component.get();
                if (!component) continue;
                Value value;
                if (track.kind == TrackKind::Float)
                    value = track.sample(0, t);
                else if (track.kind == TrackKind::Bool)
                    value = track.sample_bool(t);
                else
                    value =
                        Value::Array{track.sample(0, t), track.sample(1, t), track.sample(2, t), track.sample(3, t)};
                ReadContext ctx;
                bound.field->read(*component, value, ctx);  // types were checked when bound
                break;
            }
        }
    }
}

// Fires events from `from` up to `to`, with `to` itself only when asked. Returns false as soon as
// a call has changed the playback.
bool Animator::fire(float from, float to, bool to_inclusive) {
    const std::uint64_t generation = generation_;
    for (const BoundEvent& bound : events_) {
        const float t = bound.event->time;
        if (t < from) continue;
        if (t > to || (t == to && !to_inclusive)) break;  // events are sorted by time
        // A call may destroy a receiver or replace the clip (and with it this list).
        const auto calls = bound.calls;
        for (const auto& [receiver, call] : calls) {
            if (!receiver) continue;
            call();
            // Tested after each call, before the loop touches events_ again, since play() rebuilds
            // that list. Receivers still waiting are not called.
            if (generation_ != generation) return false;
        }
    }
    return true;
}

}  // namespace engine
