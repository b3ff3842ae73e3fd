/*
 * Keeps a playing flag and a clock: play resets the clock, and on_frame advances it while playing.
 */
#include "engine/particles/particle_system.h"

#include "engine/core/world.h"

namespace engine {

void ParticleSystem::play() {
    playing_ = true;
    elapsed_ = 0;
}

void ParticleSystem::stop() { playing_ = false; }

void ParticleSystem::on_activate() {
    if (play_on_awake) play();
}

// An inactive object shows no particles; activation starts over.
void ParticleSystem::on_deactivate() { stop(); }

void ParticleSystem::on_frame() {
    if (!playing_) return;
    elapsed_ += world().time().frame_delta;
    // A looping system's elapsed_ is not wrapped at duration; it grows until the next play().
    if (!looping && elapsed_ >= duration) stop();
}

void add_particle_classes(ClassRegistry& registry) { registry.add<ParticleSystem>(); }

}  // namespace engine
