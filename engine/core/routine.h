#pragma once
// Timed routines: C++20 coroutines that a component starts and the world resumes.
//
//   engine::Routine Blink(float period) {
//       while (true) { toggle(); co_await engine::wait_seconds(period); }
//   }
//
// A routine runs at once up to its first wait. Deactivating or destroying its object stops
// it; disabling its component does not.

#include <coroutine>
#include <functional>
#include <utility>

namespace engine {

class Scheduler;

enum class WaitKind {
    None,          // just started
    GameSeconds,   // scaled clock
    RealSeconds,   // unscaled clock
    NextFrame,
    PhysicsStep,   // after the next physics step
    EndOfFrame,
    Until,         // a condition checked once a frame
};

struct Wait {
    WaitKind kind = WaitKind::None;
    float seconds = 0;
    std::function<bool()> condition;
};

class Routine {
public:
    struct promise_type {
        Wait wait;
        bool failed = false;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine over (to the scheduler).
    Handle release() { return std::exchange(handle_, {}); }
    bool valid() const { return bool(handle_); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Awaitables. Each records what the routine waits for; the scheduler decides when to resume.
struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};

inline WaitAwaiter wait_seconds(float s) { return {{WaitKind::GameSeconds, s, {}}}; }
inline WaitAwaiter wait_real_seconds(float s) { return {{WaitKind::RealSeconds, s, {}}}; }
inline WaitAwaiter next_frame() { return {{WaitKind::NextFrame, 0, {}}}; }
inline WaitAwaiter next_physics_step() { return {{WaitKind::PhysicsStep, 0, {}}}; }
inline WaitAwaiter end_of_frame() { return {{WaitKind::EndOfFrame, 0, {}}}; }
inline WaitAwaiter wait_until(std::function<bool()> condition) {
    return {{WaitKind::Until, 0, std::move(condition)}};
}

}  // namespace engine
