/*
 * Simulates one emitter's particles and turns them into sprites. update() first ages, moves and
 * removes existing particles, then emits new ones from bursts and from the steady rate, so a
 * newborn is first moved on the next call. Positions are stored in world space or the emitter's
 * space according to the system's world_space setting, and sprites() applies the pose for the
 * latter, so those particles follow their object. Randomness comes from the emitter's own state,
 * so equal seeds and inputs repeat on the same build.
 */
#include "engine/render/particle_sim.h"

#include "engine/particles/particle_system.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {

namespace {
constexpr float pi = std::numbers::pi_v<float>;

// A unit vector within `spread_degrees` of unit `axis`, from two uniform numbers.
Vec3 in_cone(Vec3 axis, float spread_degrees, float u, float v) {
    const float max_angle = std::clamp(spread_degrees, 0.0f, 180.0f) * pi / 180;
    // Picking the cosine evenly, not the angle, spreads directions evenly over the cap instead of
    // crowding them at the axis. With a spread of 90 degrees u = 0.5 gives a cosine of 0.5, which
    // is 60 degrees off the axis.
    const float cos_theta = 1 - u * (1 - std::cos(max_angle));
    const float sin_theta = std::sqrt(std::max(0.0f, 1 - cos_theta * cos_theta));
    const float phi = 2 * pi * v;
    // The helper must not be parallel to the axis, or the cross product would vanish and leave
    // nothing to normalize.
    const Vec3 helper = std::abs(axis.y) < 0.9f ? Vec3::up() : Vec3::right();
    const Vec3 a = normalized(cross(axis, helper));
    const Vec3 b = cross(axis, a);
    return axis * cos_theta + (a * std::cos(phi) + b * std::sin(phi)) * sin_theta;
}
}  // namespace

Color rotate_hue(Color c, float turns) {
    // Rotation about the grey axis of RGB space.
    const float angle = turns * 2 * pi;
    const float k = 1.0f / 3, s = std::sqrt(k), cs = std::cos(angle), sn = std::sin(angle);
    // The three weights add up to 1, so greys stay as they are. A third of a turn gives weights 0,
    // 0 and 1, taking pure red to pure green.
    const float m0 = cs + (1 - cs) * k, m1 = k * (1 - cs) - s * sn, m2 = k * (1 - cs) + s * sn;
    return {std::clamp(c.r * m0 + c.g * m1 + c.b * m2, 0.0f, 1.0f), std::clamp(c.r * m2 + c.g * m0 + c.b * m1, 0.0f, 1.0f),
            std::clamp(c.r * m1 + c.g * m2 + c.b * m0, 0.0f, 1.0f), c.a};
}

// Xorshift never leaves a state of zero, so a zero seed becomes 1.
ParticleEmitter::ParticleEmitter(std::uint32_t seed) : state_(seed ? seed : 1) {}

float ParticleEmitter::uniform() {
    // xorshift32: the renderer's own numbers, so drawing never moves the game's random draws.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits fit a float exactly, so the result can be 0 but stays below 1.
    return float(state_ >> 8) / float(1u << 24);
}

void ParticleEmitter::emit(const ParticleSystem& system, Vec3 position, Quat rotation, int count, float hue) {
    const Vec3 axis = normalized(length_squared(system.direction) > 0 ? system.direction : Vec3::up());
    // At max_particles the rest of the request is dropped; living particles are not replaced.
    for (int i = 0; i < count && int(particles_.size()) < std::max(0, system.max_particles); ++i) {
        Particle p;
        const Vec3 offset{(uniform() * 2 - 1) * system.emit_box.x, (uniform() * 2 - 1) * system.emit_box.y,
                          (uniform() * 2 - 1) * system.emit_box.z};
        const Vec3 local_velocity =
            in_cone(axis, system.spread, uniform(), uniform()) * (system.speed + (uniform() * 2 - 1) * system.speed_spread);
        if (system.world_space) {
            p.position = position + rotation * offset;
            p.velocity = rotation * local_velocity;
        } else {
            p.position = offset;
            p.velocity = local_velocity;
        }
        // The floor keeps life above zero, as sprites() divides by it. A lifetime of 2 with a
        // spread of 0.25 gives 1.5 to 2.5 seconds.
        p.life = std::max(0.05f, system.lifetime * (1 + (uniform() * 2 - 1) * system.lifetime_spread));
        p.hue = hue;
        particles_.push_back(p);
    }
}

void ParticleEmitter::update(const ParticleSystem& system, Vec3 position, Quat rotation, float dt) {
    // Age and move what is there.
    const float damping = std::max(0.0f, 1 - system.drag * dt);
    // Gravity is along world y; for particles in the emitter's space, turned into it.
    const Vec3 pull = system.world_space ? Vec3{0, system.gravity, 0} : inverse(rotation) * Vec3{0, system.gravity, 0};
    for (Particle& p : particles_) {
        p.age += dt;
        // Damping is floored at 0, so a long frame with strong drag stops a particle instead of
        // reversing it.
        p.velocity = (p.velocity + pull * dt) * damping;
        p.position += p.velocity * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });

    // Emit while playing; a restart (play() again) counts as a new start.
    const bool playing = system.is_playing();
    // Elapsed time running backwards reveals a restart even if no update saw the system stopped.
    const bool started = playing && (!was_playing_ || system.elapsed() < last_elapsed_);
    was_playing_ = playing;
    last_elapsed_ = system.elapsed();
    if (!playing) {
        emit_carry_ = 0;
        return;
    }
    const float variation = std::clamp(system.hue_variation, 0.0f, 1.0f);
    if (started && system.burst_count > 0) {
        burst_timer_ = 0;
        // The hue is drawn once for the call, so a whole burst shares it, while particles from the
        // steady rate each draw their own.
        emit(system, position, rotation, system.burst_count, uniform() * variation);
    }
    if (system.burst_interval > 0 && system.burst_count > 0) {
        burst_timer_ += dt;
        // A long frame catches up: an interval of 0.5 and a timer at 1.2 give two bursts and leave
        // 0.2.
        while (burst_timer_ >= system.burst_interval) {
            burst_timer_ -= system.burst_interval;
            emit(system, position, rotation, system.burst_count, uniform() * variation);
        }
    }
    emit_carry_ += std::max(0.0f, system.emission_rate) * dt;
    // The fraction waits for later frames: at 30 a second and a dt of 0.05, 1.5 are owed, so one
    // is emitted and 0.5 carried over.
    const int due = int(emit_carry_);
    emit_carry_ -= float(due);
    for (int i = 0; i < due; ++i) emit(system, position, rotation, 1, uniform() * variation);
}

void ParticleEmitter::sprites(const ParticleSystem& system, Vec3 position, Quat rotation,
                              std::vector<ParticleSprite>& out) const {
    for (const Particle& p : particles_) {
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        ParticleSprite s;
        s.position = system.world_space ? p.position : position + rotation * p.position;
        s.size = system.start_size + (system.end_size - system.start_size) * t;
        s.color = lerp(system.color_start, system.color_end, t);
        // A zero hue skips the rotation, which would change nothing.
        if (p.hue != 0) s.color = rotate_hue(s.color, p.hue);
        out.push_back(s);
    }
}

}  // namespace engine
