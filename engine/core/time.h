#pragma once
// The two clocks: scaled game time (what waits and physics use) and real time.

#include <cstdint>

namespace engine {

struct Time {
    static constexpr float fixed_step = 0.02f;  // seconds of game time per physics step
    static constexpr float max_frame_delta = 0.25f;  // a stall never feeds more than this

    // The clocks add up in double so that long sessions keep frame-exact waits.
    double game = 0;       // scaled seconds since start
    float frame_delta = 0; // scaled seconds of this frame
    double real = 0;       // real seconds since start
    float real_delta = 0;  // real seconds of this frame
    float scale = 1;       // 0 freezes game time and physics; real time goes on
    double physics_time = 0;
    // Scaled seconds since the last physics step (0 to fixed_step): how far the frame lies past
    // it. Drawing uses it to place bodies between their last two steps.
    float physics_lag = 0;
    std::int64_t frame = 0;
    std::int64_t physics_steps = 0;
    bool in_physics_tick = false;

    // What a script means by "this tick's delta": the fixed step inside a physics tick.
    float delta() const { return in_physics_tick ? fixed_step : frame_delta; }
};

}  // namespace engine
