#pragma once
// The visual side of a ParticleSystem: its particles, moved on the CPU each drawn frame by the
// scaled frame time. Lives in the renderer, so it never changes game state and costs nothing
// headless. No GL here: tests drive it directly.

#include "engine/math/color.h"
#include "engine/math/quat.h"
#include "engine/math/vec.h"

#include <cstdint>
#include <vector>

namespace engine {

class ParticleSystem;

struct Particle {
    Vec3 position;  // world space, or the emitter's space when it is not world_space
    Vec3 velocity;
    float age = 0;
    float life = 1;
    float hue = 0;  // turns of hue shift, 0..1
};

// What the draw needs of a particle: where, how big, what colour.
struct ParticleSprite {
    Vec3 position;  // world space
    float size = 0;
    Color color;
};

class ParticleEmitter {
public:
    explicit ParticleEmitter(std::uint32_t seed = 1);

    // Advances `dt` scaled seconds with the system's settings and its object's world pose.
    void update(const ParticleSystem& system, Vec3 position, Quat rotation, float dt);
    // Appends the live particles' sprites (in world space) to `out`.
    void sprites(const ParticleSystem& system, Vec3 position, Quat rotation, std::vector<ParticleSprite>& out) const;

    const std::vector<Particle>& particles() const { return particles_; }

private:
    void emit(const ParticleSystem& system, Vec3 position, Quat rotation, int count, float hue);
    float uniform();  // 0..1

    std::vector<Particle> particles_;
    std::uint32_t state_;
    float emit_carry_ = 0;   // fractional particles owed by the rate
    float burst_timer_ = 0;  // s since the last burst
    bool was_playing_ = false;
    float last_elapsed_ = 0;
};

// Turns a colour's hue by `turns` (1 = all the way round), keeping its brightness.
[[nodiscard]] Color rotate_hue(Color c, float turns);

}  // namespace engine
