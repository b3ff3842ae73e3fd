/*
 * Turns start and stop calls for audio sources into OpenAL voices and keeps them in step with the
 * game at each draw. Starting a source finds or synthesises the buffer of its clip, takes an
 * OpenAL source from the idle pool or generates one, attaches the buffer and applies the live
 * values. Stopping a source, or finding in draw() that it is gone, puts its OpenAL source back in
 * the pool. All of this state sits in Output; when output_ is null the calls return early. Code
 * that talks to OpenAL first makes its own context current.
 */
#include "engine/audio/openal_device.h"

#include "engine/audio/audio_source.h"
#include "engine/audio/synth.h"
#include "engine/log/log.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

namespace engine {

// Owns the device, the context, the buffers and the OpenAL sources. A source id is either in
// `voices` or in `idle_sources`, never in both, so the destructor deletes each one once.
struct OpenAlDevice::Output {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::map<std::string, ALuint, std::less<>> buffers;  // by clip; 0: the clip has no sound
    struct Voice {
        ALuint source = 0;
        // Expires with the AudioSource, which is how a dangling key in `voices` is recognised.
        std::weak_ptr<const bool> alive;  // the AudioSource's
    };
    // Keyed by address alone: check `alive` before following a key found by walking the map.
    std::unordered_map<const AudioSource*, Voice> voices;
    std::vector<ALuint> idle_sources;
    bool reported_voice_limit = false;

    // Order matters: OpenAL refuses to delete a buffer still attached to a source, so sources go
    // first. The context must not be current when destroyed, and the device can close only after
    // its context is gone.
    ~Output() {
        make_current();
        for (auto& [source, voice] : voices) idle_sources.push_back(voice.source);
        alDeleteSources(ALsizei(idle_sources.size()), idle_sources.data());
        for (auto& [name, buffer] : buffers)
            if (buffer) alDeleteBuffers(1, &buffer);
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
        alcCloseDevice(device);
    }

    // Several devices may live at once (tests); each call works on its own context.
    void make_current() const {
        if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
    }

    // Failures are cached as 0 as well, so a clip without a sound is tried and logged once, not at
    // each play.
    ALuint buffer_for(const AudioDevice& table, const std::string& clip) {
        if (auto it = buffers.find(clip); it != buffers.end()) return it->second;
        ALuint buffer = 0;
        const AudioClip* found = table.find_clip(clip);
        std::string error;
        auto pcm = found ? synthesise(clip, found->length, error) : std::nullopt;
        if (pcm) {
            // Clears an older error, so that the check below reports only on these two calls.
            alGetError();
            alGenBuffers(1, &buffer);
            // The size is in bytes: half a second at 44100 Hz is 22050 samples, so 44100 bytes.
            // OpenAL copies the data, so `pcm` may go when this returns.
            alBufferData(buffer, AL_FORMAT_MONO16, pcm->samples.data(),
                         ALsizei(pcm->samples.size() * sizeof(pcm->samples[0])), pcm->sample_rate);
            if (ALenum fault = alGetError(); fault != AL_NO_ERROR) {
                log::error("audio: clip '{}' could not be loaded into OpenAL ({}); it plays silently", clip,
                           alGetString(fault));
                if (buffer) alDeleteBuffers(1, &buffer);
                buffer = 0;
            }
        } else {
            log::error("audio: {}; it plays silently", found ? error : "unknown clip '" + clip + "'");
        }
        buffers.emplace(clip, buffer);
        return buffer;
    }

    // Returns 0 when OpenAL can give no more. A reused source keeps its old gain, pitch and
    // looping until apply() overwrites them; the placement set below is never changed again, so it
    // is set only once.
    ALuint take_source() {
        if (!idle_sources.empty()) {
            ALuint source = idle_sources.back();
            idle_sources.pop_back();
            return source;
        }
        alGetError();
        ALuint source = 0;
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR) {
            // Never reset, so the limit is logged once in the life of this output.
            if (!reported_voice_limit)
                log::error("audio: OpenAL has no more voices ({} playing); further sounds play silently",
                           voices.size());
            reported_voice_limit = true;
            return 0;
        }
        // Sounds are not placed in space: no distance fall-off, no panning.
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0, 0, 0);
        return source;
    }

    // The stop comes first because a playing source does not accept a change of buffer. The caller
    // must still erase the entry in `voices`.
    void release(ALuint source) {
        alSourceStop(source);
        alSourcei(source, AL_BUFFER, 0);
        idle_sources.push_back(source);
    }

    // Copies the source's live values; starts the voice when it may sound, pauses it while
    // its playback rate is 0.
    static void apply(const AudioSource& from, ALuint source, float time_scale) {
        alSourcef(source, AL_GAIN, std::clamp(from.volume, 0.0f, 1.0f));
        alSourcei(source, AL_LOOPING, from.loop ? AL_TRUE : AL_FALSE);
        ALint state = AL_INITIAL;
        alGetSourcei(source, AL_SOURCE_STATE, &state);
        // Pitch 1.5 at time scale 0.5 plays at 0.75; a negative time scale counts as 0.
        const float rate = from.pitch * std::max(0.0f, time_scale);
        // OpenAL needs a pitch above 0, so a standstill becomes a pause. A voice that has not
        // begun stays in AL_INITIAL and starts at the first draw with a rate above 0.
        if (rate <= 0) {
            if (state == AL_PLAYING) alSourcePause(source);
            return;
        }
        alSourcef(source, AL_PITCH, rate);
        // AL_STOPPED is left out on purpose: a one-shot that ran out would otherwise start again
        // at the next draw.
        if (state == AL_INITIAL || state == AL_PAUSED) alSourcePlay(source);
    }
};

OpenAlDevice::OpenAlDevice(World& world, const OpenAlOptions& options) : AudioDevice(world), world_(world) {
    // A null name asks OpenAL for the default device.
    const char* wanted = options.output.empty() ? nullptr : options.output.c_str();
    const std::string shown = options.output.empty() ? "the default output" : "'" + options.output + "'";
    ALCdevice* device = alcOpenDevice(wanted);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (!context || !alcMakeContextCurrent(context)) {
        // Undoes whichever steps succeeded, context before device, and leaves output_ null.
        if (context) alcDestroyContext(context);
        if (device) alcCloseDevice(device);
        log::info("audio: no sound device could be opened ({}); playing silently", shown);
        return;
    }
    output_ = std::make_unique<Output>();
    output_->device = device;
    output_->context = context;
    alDistanceModel(AL_NONE);
    log::info("audio: playing through '{}'", alcGetString(device, ALC_DEVICE_SPECIFIER));
    // Registered only when there is an output; the destructor tests the same condition before
    // removing it.
    world_.add_system(this);
}

OpenAlDevice::~OpenAlDevice() {
    // Runs before the members are destroyed, so the world has let go of this system by the time
    // the Output is torn down.
    if (output_) world_.remove_system(this);
}

// A source that already has a voice keeps its OpenAL source and starts over from the beginning.
void OpenAlDevice::voice_started(const AudioSource& source) {
    if (!output_) return;
    output_->make_current();
    const ALuint buffer = output_->buffer_for(*this, source.clip);
    if (!buffer) return;
    auto it = output_->voices.find(&source);
    if (it == output_->voices.end()) {
        const ALuint id = output_->take_source();
        if (!id) return;
        it = output_->voices.emplace(&source, Output::Voice{id, {}}).first;
    }
    // Renewed at each start: a new AudioSource may sit at the address of a destroyed one whose
    // voice draw() has not yet removed, and the old token would get the new sound released.
    it->second.alive = source.alive_token();
    alSourceStop(it->second.source);
    alSourcei(it->second.source, AL_BUFFER, ALint(buffer));
    // Rewinding returns the voice to AL_INITIAL, the state from which apply() will play it even
    // after an earlier sound ran out.
    alSourceRewind(it->second.source);
    Output::apply(source, it->second.source, world_.time().scale);
}

void OpenAlDevice::voice_stopped(const AudioSource& source) {
    if (!output_) return;
    auto it = output_->voices.find(&source);
    if (it == output_->voices.end()) return;
    output_->make_current();
    output_->release(it->second.source);
    output_->voices.erase(it);
}

void OpenAlDevice::draw(World& world) {
    if (!output_ || output_->voices.empty()) return;
    output_->make_current();
    for (auto it = output_->voices.begin(); it != output_->voices.end();) {
        // A source that went without saying so (destroyed with its world) leaves its voice.
        if (it->second.alive.expired()) {
            output_->release(it->second.source);
            it = output_->voices.erase(it);
            continue;
        }
        // The key is dereferenced only here, after the token has shown that the source still
        // exists.
        Output::apply(*it->first, it->second.source, world.time().scale);
        ++it;
    }
}

// Asks OpenAL rather than the AudioSource, so gain is the clamped value and pitch includes the
// time scale; a paused voice reports the last pitch above 0 that it was given.
std::optional<OpenAlDevice::VoiceState> OpenAlDevice::voice(const AudioSource& source) const {
    if (!output_) return std::nullopt;
    auto it = output_->voices.find(&source);
    if (it == output_->voices.end()) return std::nullopt;
    output_->make_current();
    const ALuint id = it->second.source;
    ALint state = AL_INITIAL, looping = AL_FALSE;
    VoiceState out;
    alGetSourcei(id, AL_SOURCE_STATE, &state);
    alGetSourcei(id, AL_LOOPING, &looping);
    alGetSourcef(id, AL_GAIN, &out.gain);
    alGetSourcef(id, AL_PITCH, &out.pitch);
    out.playing = state == AL_PLAYING;
    out.looping = looping == AL_TRUE;
    return out;
}

std::size_t OpenAlDevice::voice_count() const { return output_ ? output_->voices.size() : 0; }

}  // namespace engine
