/*
 * Keeps started routines in heap slots and delayed calls in a list, and runs what is due when a
 * phase is called. start() resumes a routine once; after a resume, settle() either frees the
 * coroutine or copies its new wait into the slot. Later phases go through resume_where(), which
 * uses phase_ to hold back fresh waits. Finished slots and cancelled calls are only marked at
 * first and erased after a walk, so indices stay good while callbacks start, stop or cancel
 * things.
 */
#include "engine/core/scheduler.h"

#include "engine/log/log.h"

#include <algorithm>

namespace engine {

namespace {
// A wait that ends within this much of a frame's time ends in that frame: 60 frames of
// 1/60 s are one second, whatever the rounding.
constexpr double tolerance = 1e-6;
}  // namespace

struct Scheduler::Slot {
    RoutineId id = 0;
    const Component* owner = nullptr;
    std::string name;
    Routine::Handle handle;
    bool running = false;  // inside resume(): must not be destroyed until it suspends
    bool stopped = false;
    bool done = false;
    // What it waits for, fixed when it suspended.
    WaitKind kind = WaitKind::None;
    double wake_at = 0;  // on the clock of `kind`
    std::int64_t frame = 0;
    std::uint64_t phase = 0;
};

struct Scheduler::DelayedCall {
    const Component* owner = nullptr;
    std::string name;
    std::function<void()> call;
    double due = 0;
    float repeat_every = -1;
    std::int64_t frame = 0;
    bool cancelled = false;
};

Scheduler::Scheduler(const Time& time) : time_(time) {}

Scheduler::~Scheduler() {
    // settle() empties the handle of a routine it frees, so no frame is destroyed twice.
    for (auto& slot : slots_)
        if (slot->handle) slot->handle.destroy();
}

RoutineId Scheduler::start(Component& owner, Routine routine, std::string name) {
    if (!routine.valid()) return 0;
    auto slot = std::make_unique<Slot>();
    slot->id = next_id_++;
    slot->owner = &owner;
    slot->name = std::move(name);
    // release() leaves `routine` empty; otherwise its destructor would destroy the frame the slot
    // now owns.
    slot->handle = routine.release();
    Slot& s = *slot;
    // Listed before the first resume, so that code the routine runs can already find and stop it.
    // `s` stays valid if the vector grows, because the slot itself is on the heap.
    slots_.push_back(std::move(slot));
    resume(s);
    // Also 0 when the first run failed or the routine stopped itself.
    return s.done ? 0 : s.id;
}

void Scheduler::resume(Slot& slot) {
    slot.running = true;
    slot.handle.resume();
    slot.running = false;
    settle(slot);
}

// After a resume: finished, failed or stopped routines are freed; others note their wait.
void Scheduler::settle(Slot& slot) {
    auto& promise = slot.handle.promise();
    if (slot.stopped || slot.handle.done() || promise.failed) {
        slot.handle.destroy();
        slot.handle = {};
        slot.done = true;
        dirty_ = true;
        return;
    }
    Wait& wait = promise.wait;
    slot.kind = wait.kind;
    slot.frame = time_.frame;
    slot.phase = phase_;
    // Counted from the clock now, not from the previous wake-up: a 0.5 s wait begun at 2.0 wakes
    // at 2.5, and a late frame delays the waits after it.
    if (wait.kind == WaitKind::GameSeconds) slot.wake_at = time_.game + wait.seconds;
    if (wait.kind == WaitKind::RealSeconds) slot.wake_at = time_.real + wait.seconds;
}

void Scheduler::stop(RoutineId id) {
    for (auto& slot : slots_) {
        if (slot->id != id || slot->done) continue;
        slot->stopped = true;
        // A routine that stops itself is still executing here; resume() settles it once it
        // suspends.
        if (!slot->running) settle(*slot);
    }
}

void Scheduler::stop(const Component& owner, std::string_view name) {
    for (auto& slot : slots_) {
        if (slot->owner != &owner || slot->done || slot->name.empty() || slot->name != name) continue;
        slot->stopped = true;
        if (!slot->running) settle(*slot);
    }
}

void Scheduler::stop_all(const Component& owner) {
    for (auto& slot : slots_) {
        if (slot->owner != &owner || slot->done) continue;
        slot->stopped = true;
        if (!slot->running) settle(*slot);
    }
}

int Scheduler::running(const Component& owner, std::string_view name) const {
    return int(std::count_if(slots_.begin(), slots_.end(), [&](const auto& slot) {
        // A routine told to stop no longer counts, even while it is still executing.
        return slot->owner == &owner && !slot->done && !slot->stopped && slot->name == name;
    }));
}

std::size_t Scheduler::routine_count() const {
    return std::size_t(std::count_if(slots_.begin(), slots_.end(),
                                     [](const auto& slot) { return !slot->done && !slot->stopped; }));
}

template <class Ready>
void Scheduler::resume_where(Ready ready) {
    // A slot that suspends during phase 8 stores 8 and is passed over until phase_ reaches 9.
    ++phase_;
    // Routines started during this phase are appended and wait for a later one.
    const std::size_t count = slots_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Slot& slot = *slots_[i];
        if (slot.done || slot.running || slot.phase >= phase_) continue;
        if (ready(slot)) resume(slot);
    }
    compact();
}

void Scheduler::resume_after_physics_step() {
    resume_where([](const Slot& s) { return s.kind == WaitKind::PhysicsStep; });
}

void Scheduler::resume_timed() {
    resume_where([this](Slot& s) {
        if (s.frame >= time_.frame) return false;  // every wait lasts at least one frame
        switch (s.kind) {
            case WaitKind::GameSeconds: return time_.game >= s.wake_at - tolerance;
            case WaitKind::RealSeconds: return time_.real >= s.wake_at - tolerance;
            case WaitKind::NextFrame: return true;
            case WaitKind::Until: {
                auto& condition = s.handle.promise().wait.condition;
                // An empty condition counts as met; calling an empty std::function would throw.
                return !condition || condition();
            }
            default: return false;
        }
    });
}

void Scheduler::resume_end_of_frame() {
    resume_where([](const Slot& s) { return s.kind == WaitKind::EndOfFrame; });
}

void Scheduler::compact() {
    if (!dirty_) return;
    dirty_ = false;
    std::erase_if(slots_, [](const auto& slot) { return slot->done && !slot->running; });
}

void Scheduler::invoke(Component& owner, std::string name, std::function<void()> call, float delay,
                       float repeat_every) {
    // Zero would fail the `> 0` test in run_delayed_calls() and run once, so it is refused here.
    if (repeat_every == 0) {
        log::error("repeating call '{}' needs a positive interval; not scheduled", name);
        return;
    }
    // The stored frame keeps even a zero delay from running before the next frame.
    calls_.push_back({&owner, std::move(name), std::move(call), time_.game + delay, repeat_every, time_.frame});
}

void Scheduler::cancel_invoke(const Component& owner, std::string_view name) {
    // Marked, not erased: the caller may be a delayed call, with run_delayed_calls() partway
    // through the list.
    for (auto& c : calls_)
        if (c.owner == &owner && c.name == name) c.cancelled = true;
}

void Scheduler::cancel_all_invokes(const Component& owner) {
    for (auto& c : calls_)
        if (c.owner == &owner) c.cancelled = true;
}

bool Scheduler::is_invoking(const Component& owner, std::string_view name) const {
    return std::any_of(calls_.begin(), calls_.end(),
                       [&](const DelayedCall& c) { return c.owner == &owner && !c.cancelled && c.name == name; });
}

void Scheduler::run_delayed_calls() {
    // Calls may schedule or cancel calls: walk by index over the calls due now.
    const std::size_t count = calls_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (calls_[i].cancelled || calls_[i].frame >= time_.frame || time_.game < calls_[i].due - tolerance) continue;
        auto call = calls_[i].call;  // the vector may grow during the call
        // Updated before the call, so a repeating call can cancel itself. The next time follows
        // from the due time, not from now: due at 1.0 with interval 0.5 but run at 1.02, it is
        // next due at 1.5. One pass runs it once, however many intervals have gone by.
        if (calls_[i].repeat_every > 0)
            calls_[i].due += calls_[i].repeat_every;
        else
            calls_[i].cancelled = true;
        call();
    }
    std::erase_if(calls_, [](const DelayedCall& c) { return c.cancelled; });
}

}  // namespace engine
