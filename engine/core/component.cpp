/*
 * Passes a component's requests on to its world: enabling to the world itself, routines and
 * delayed calls to the world's scheduler. Names are first looked up in the class description and
 * bound to their argument, so an unknown name or a bad argument is logged here and nothing is
 * scheduled. The world is reached through object_, which starts null, so these calls need a
 * component already attached to an object.
 */
#include "engine/core/component.h"

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/log/log.h"

namespace engine {

Transform& Component::transform() const { return object_->transform(); }
World& Component::world() const { return object_->world(); }

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    // enabled_ is not written here; the world is handed the change. Asking for the present state
    // returns above without reaching it.
    world().set_component_enabled(*this, enabled);
}

bool Component::is_active_and_enabled() const {
    // A requested destroy counts at once, though the component may exist until the end of the
    // frame.
    return enabled_ && !destroyed_ && object_->active_in_hierarchy();
}

RoutineId Component::start_routine(Routine routine) {
    // enabled_ is not consulted, so a disabled component on an active object passes this check. A
    // refusal returns id 0.
    if (!object_->active_in_hierarchy() || destroyed_) {
        log::error("{}: cannot start a routine on an inactive object", path_of(*object_));
        return 0;
    }
    return world().scheduler().start(*this, std::move(routine));
}

bool Component::start_routine(std::string_view name, const Value& argument) {
    const RoutineInfo* info = info_->routine(name);
    if (!info) {
        log::error("{}: {} has no routine '{}'", path_of(*object_), info_->name, name);
        return false;
    }
    if (!object_->active_in_hierarchy() || destroyed_) {
        log::error("{}: cannot start routine '{}' on an inactive object", path_of(*object_), name);
        return false;
    }
    ReadContext ctx;
    Routine routine;
    // make builds the routine from the argument; when it refuses, its reason is in ctx.error.
    if (!info->make(*this, argument, ctx, routine)) {
        log::error("{}: routine '{}': {}", path_of(*object_), name, ctx.error);
        return false;
    }
    // The name goes along so that the routine can be stopped by name; it is copied because the
    // view may not outlive this call.
    world().scheduler().start(*this, std::move(routine), std::string(name));
    return true;
}

void Component::stop_routine(std::string_view name) { world().scheduler().stop(*this, name); }
// The id alone selects the routine; this component is not passed to the scheduler.
void Component::stop_routine(RoutineId id) { world().scheduler().stop(id); }
void Component::stop_all_routines() { world().scheduler().stop_all(*this); }

namespace {
// Fills call only for a method whose parameter is empty, binding it with a null value. A method
// that takes a parameter gets the same message as one that does not exist.
bool bind_parameterless(Component& c, std::string_view method, std::function<void()>& call) {
    const MethodInfo* info = c.info().method(method);
    ReadContext ctx;
    if (!info || !info->parameter.empty() || !info->bind(c, Value{}, ctx, call)) {
        log::error("{}: {} has no parameterless method '{}' to call later", path_of(c.game_object()), c.info().name,
                   method);
        return false;
    }
    return true;
}
}  // namespace

void Component::invoke(std::string_view method, float delay) {
    std::function<void()> call;
    // Binding happens now rather than when the delay ends, so a wrong name is logged at the call
    // that made it.
    if (bind_parameterless(*this, method, call))
        world().scheduler().invoke(*this, std::string(method), std::move(call), delay);
}

void Component::invoke_repeating(std::string_view method, float delay, float every) {
    std::function<void()> call;
    // Refused before the method is looked up, so an interval of 0 logs only this message.
    if (every <= 0) {
        log::error("{}: repeating call '{}' needs a positive interval", path_of(*object_), method);
        return;
    }
    if (bind_parameterless(*this, method, call))
        world().scheduler().invoke(*this, std::string(method), std::move(call), delay, every);
}

void Component::cancel_invoke(std::string_view method) { world().scheduler().cancel_invoke(*this, method); }
void Component::cancel_all_invokes() { world().scheduler().cancel_all_invokes(*this); }
bool Component::is_invoking(std::string_view method) const { return world().scheduler().is_invoking(*this, method); }

}  // namespace engine
