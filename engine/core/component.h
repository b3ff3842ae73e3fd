#pragma once
// Component: a script on a scene object. The world calls its callbacks; a class overrides
// only the moments it cares about.
//
// Callbacks and their meanings:
//   on_create      once, the first time the object is active in the hierarchy
//   on_activate    each time it becomes active in the hierarchy while enabled (also right after on_create)
//   on_start       once, before its first frame tick
//   on_frame / on_late_frame / on_physics   every frame / after the frame ticks / every physics step
//   on_deactivate  when it stops being active and enabled
//   on_destroy     when destroyed, if it had been created
//   on_trigger_enter / on_contact_enter     physics events of its object's colliders
//   on_quit        when the application quits

#include "engine/core/class_info.h"
#include "engine/core/ref.h"
#include "engine/core/scheduler.h"
#include "engine/core/value.h"

#include <cstdint>
#include <string_view>

namespace engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Contact;

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& game_object() const { return *object_; }
    Transform& transform() const;
    World& world() const;
    const ClassInfo& info() const { return *info_; }

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    bool is_active_and_enabled() const;

    template <class T>
    T* get_component() const;

    // Timed routines. Starting by name looks the routine up in this class's description.
    RoutineId start_routine(Routine routine);
    bool start_routine(std::string_view name, const Value& argument = {});
    void stop_routine(std::string_view name);
    void stop_routine(RoutineId id);
    void stop_all_routines();

    // Delayed named calls of this class's parameterless methods, on the scaled clock.
    void invoke(std::string_view method, float delay);
    void invoke_repeating(std::string_view method, float delay, float every);
    void cancel_invoke(std::string_view method);
    void cancel_all_invokes();
    bool is_invoking(std::string_view method) const;

    const AliveToken& alive_token() const { return alive_; }
    // Destroyed, or to be at the end of the frame.
    bool destroy_requested() const { return destroyed_; }

protected:
    virtual void on_create() {}
    virtual void on_activate() {}
    virtual void on_start() {}
    // The tick callbacks of a class that does not override them mark its component, and the
    // world's tick walks pass it by from then on (a scene is mostly scenery).
    virtual void on_frame() { idle_ |= idle_frame; }
    virtual void on_late_frame() { idle_ |= idle_late_frame; }
    virtual void on_physics() { idle_ |= idle_physics; }
    virtual void on_deactivate() {}
    virtual void on_destroy() {}
    virtual void on_trigger_enter(Collider& /*other*/) {}
    virtual void on_contact_enter(const Contact& /*contact*/) {}
    virtual void on_quit() {}

private:
    friend class GameObject;
    friend class World;
    friend class Lifecycle;

    GameObject* object_ = nullptr;
    const ClassInfo* info_ = nullptr;
    AliveToken alive_ = std::make_shared<const bool>(true);
    bool enabled_ = true;
    bool created_ = false;
    bool activated_ = false;  // between on_activate and on_deactivate
    bool start_queued_ = false;
    bool started_ = false;
    bool destroyed_ = false;  // destroy requested
    enum : std::uint8_t { idle_frame = 1, idle_late_frame = 2, idle_physics = 4 };
    std::uint8_t idle_ = 0;  // tick callbacks this class leaves empty
};

// `c` as a T, or null. A component's description is its own class's, so for a class nothing
// derives from (declared final) comparing descriptions decides, sparing dynamic_cast's walk
// of the class tree; a hot lookup's class is declared final for that.
template <class T>
T* component_as(Component* c) {
    if constexpr (std::is_final_v<T>)
        return c && &c->info() == &class_info<T>() ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}
template <class T>
const T* component_as(const Component* c) {
    return component_as<T>(const_cast<Component*>(c));
}

}  // namespace engine

// Components always come with their objects (and the templates above need them).
#include "engine/core/game_object.h"
