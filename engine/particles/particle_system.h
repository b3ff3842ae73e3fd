#pragma once
// ParticleSystem: an emitter's play state on the scaled clock. Headless runs keep the state
// only; the renderer draws its particles. Playing never reaches child systems.

#include "engine/core/component.h"

namespace engine {

class ParticleSystem : public Component {
public:
    static constexpr std::string_view class_name = "ParticleSystem";
    static void describe(ClassBuilder<ParticleSystem>& c) {
        c.field("play_on_awake", &ParticleSystem::play_on_awake)
            .field("looping", &ParticleSystem::looping)
            .field("duration", &ParticleSystem::duration)
            .method("play", &ParticleSystem::play)
            .method("stop", &ParticleSystem::stop);
    }

    bool play_on_awake = true;
    bool looping = true;
    float duration = 5;  // scaled seconds of one cycle; a system that does not loop stops after it

    // Starts a cycle from the beginning (again, when already playing).
    void play();
    void stop();
    bool is_playing() const { return playing_; }
    // Scaled seconds since play().
    float elapsed() const { return elapsed_; }

protected:
    void on_activate() override;
    void on_deactivate() override;
    void on_frame() override;

private:
    bool playing_ = false;
    float elapsed_ = 0;
};

void add_particle_classes(ClassRegistry& registry);

}  // namespace engine
