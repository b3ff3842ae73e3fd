#pragma once
// Runs the timed routines and delayed named calls of every component, in the frame phases
// the world calls. Owned by the world; components reach it through their start/stop calls.

#include "engine/core/routine.h"
#include "engine/core/time.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;

using RoutineId = std::uint64_t;

class Scheduler {
public:
    explicit Scheduler(const Time& time);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the routine up to its first wait. `name` is empty for a routine started by
    // reference; only named routines are stopped by name. Returns 0 when it already finished.
    RoutineId start(Component& owner, Routine routine, std::string name = {});
    void stop(RoutineId id);
    void stop(const Component& owner, std::string_view name);
    void stop_all(const Component& owner);
    int running(const Component& owner, std::string_view name) const;
    std::size_t routine_count() const;

    // Delayed named calls on the scaled clock. A negative `repeat_every` calls once.
    void invoke(Component& owner, std::string name, std::function<void()> call, float delay,
                float repeat_every = -1);
    void cancel_invoke(const Component& owner, std::string_view name);
    void cancel_all_invokes(const Component& owner);
    bool is_invoking(const Component& owner, std::string_view name) const;

    // The phases, in frame order.
    void resume_after_physics_step();
    void resume_timed();  // scaled and real seconds, next frame, conditions
    void run_delayed_calls();
    void resume_end_of_frame();

private:
    struct Slot;
    struct DelayedCall;

    void resume(Slot& slot);
    void settle(Slot& slot);
    template <class Ready>
    void resume_where(Ready ready);
    void compact();

    const Time& time_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::vector<DelayedCall> calls_;
    RoutineId next_id_ = 1;
    std::uint64_t phase_ = 0;  // counts phases; a routine resumes only in a phase begun after it waited
    bool dirty_ = false;
};

}  // namespace engine
