/*
 * Frees the coroutine frame a Routine still holds, and logs an escaping exception rather than
 * passing it to the resumer.
 */
#include "engine/core/routine.h"

#include "engine/log/log.h"

#include <exception>

namespace engine {

void Routine::promise_type::unhandled_exception() {
    failed = true;
    try {
        // Rethrown only so that the handlers below can tell its type.
        throw;
    } catch (const std::exception& e) {
        log::error("routine stopped by an exception: {}", e.what());
    } catch (...) {
        log::error("routine stopped by an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

}  // namespace engine
