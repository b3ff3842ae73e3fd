#pragma once
// ParticleSystem: an emitter's play state on the scaled clock, and how its particles look.
// Headless runs keep the state only; the renderer simulates and draws the particles (they
// never touch game state). Playing never reaches child systems.
//
// While playing, a system emits `emission_rate` particles a second, plus `burst_count` at
// once when it starts and every `burst_interval` seconds after (0: only at the start). Each
// particle leaves a random point of the box `emit_box` (half sizes, local) along `direction`
// (local) within `spread` degrees, at `speed` m/s (± `speed_spread`), lives `lifetime` s
// (± `lifetime_spread`), is pulled by `gravity` m/s² along world y (negative falls) and
// slowed by `drag` per second, and grows from `start_size` to `end_size` metres while its
// colour goes from `color_start` to `color_end`. `hue_variation` shifts each burst's hue.

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace engine {

class ParticleSystem : public Component {
public:
    static constexpr std::string_view class_name = "ParticleSystem";
    static void describe(ClassBuilder<ParticleSystem>& c) {
        c.field("play_on_awake", &ParticleSystem::play_on_awake)
            .field("looping", &ParticleSystem::looping)
            .field("duration", &ParticleSystem::duration)
            .field("max_particles", &ParticleSystem::max_particles)
            .field("emission_rate", &ParticleSystem::emission_rate)
            .field("burst_count", &ParticleSystem::burst_count)
            .field("burst_interval", &ParticleSystem::burst_interval)
            .field("emit_box", &ParticleSystem::emit_box)
            .field("direction", &ParticleSystem::direction)
            .field("spread", &ParticleSystem::spread)
            .field("speed", &ParticleSystem::speed)
            .field("speed_spread", &ParticleSystem::speed_spread)
            .field("lifetime", &ParticleSystem::lifetime)
            .field("lifetime_spread", &ParticleSystem::lifetime_spread)
            .field("gravity", &ParticleSystem::gravity)
            .field("drag", &ParticleSystem::drag)
            .field("start_size", &ParticleSystem::start_size)
            .field("end_size", &ParticleSystem::end_size)
            .field("color_start", &ParticleSystem::color_start)
            .field("color_end", &ParticleSystem::color_end)
            .field("hue_variation", &ParticleSystem::hue_variation)
            .field("additive", &ParticleSystem::additive)
            .field("world_space", &ParticleSystem::world_space)
            .method("play", &ParticleSystem::play)
            .method("stop", &ParticleSystem::stop);
    }

    bool play_on_awake = true;
    bool looping = true;
    float duration = 5;  // scaled seconds of one cycle; a system that does not loop stops after it

    // The look (read by the renderer only).
    int max_particles = 200;
    float emission_rate = 20;  // particles per second while playing
    int burst_count = 0;
    float burst_interval = 0;  // s; 0: one burst when play starts
    Vec3 emit_box;             // m, half sizes
    Vec3 direction = Vec3::up();
    float spread = 15;  // degrees off `direction`; 180 throws every way
    float speed = 2;    // m/s
    float speed_spread = 0.5f;
    float lifetime = 1.5f;  // s
    float lifetime_spread = 0.3f;
    float gravity = 0;  // m/s² along world y
    float drag = 0;     // per second
    float start_size = 0.3f;  // m
    float end_size = 1;       // m
    Color color_start{1, 1, 1, 0.8f};
    Color color_end{1, 1, 1, 0};
    float hue_variation = 0;  // 0..1
    bool additive = false;    // adds light (fire, sparks) instead of covering (smoke)
    bool world_space = true;  // false: particles move with the object (flames on a car)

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
