#pragma once
// FrameClock: real seconds between frames, on the steady clock.

#include <chrono>

namespace engine {

class FrameClock {
public:
    // Seconds since the previous call (0 the first time).
    float tick() {
        const auto now = std::chrono::steady_clock::now();
        const float seconds = started_ ? std::chrono::duration<float>(now - last_).count() : 0.0f;
        last_ = now;
        started_ = true;
        return seconds;
    }

private:
    std::chrono::steady_clock::time_point last_;
    bool started_ = false;
};

}  // namespace engine
