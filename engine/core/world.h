#pragma once
// World: owns every live scene object, runs the frame, and hands out the clocks, the
// scheduler, input and the services that subsystems plug in.
//
// Frame order (step):
//   the systems' frame start (outside work polled);
//   physics ticks (0..n fixed steps; none at time scale 0), each followed by the systems'
//     physics step with its trigger/contact callbacks and the routines waiting for it;
//   frame ticks; routines waiting on time, a frame or a condition; delayed named calls;
//   late frame ticks; drawing; routines waiting for the end of the frame;
//   deferred destroys; end-of-frame actions (scene switches); quit.

#include "engine/core/class_info.h"
#include "engine/core/game_object.h"
#include "engine/core/input.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"

#include <array>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <string_view>
#include <vector>

namespace engine {

class PrefStore;
class World;

// A subsystem that joins the frame: physics, rendering, audio.
class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // First thing in a frame, before any callback: outside work (downloads) moves on here.
    virtual void frame_start(World&) {}
    virtual void physics_step(World&) {}
    virtual void draw(World&) {}
    virtual void object_destroyed(GameObject&) {}
};

struct ScreenSettings {
    int width = 1024;
    int height = 576;
    bool fullscreen = false;
    int sleep_timeout = -1;  // seconds; -1 = never sleep
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Advances one frame by `real_seconds` of real time.
    void step(float real_seconds);

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    Input& input() { return input_; }
    ScreenSettings& screen() { return screen_; }
    const ScreenSettings& screen() const { return screen_; }

    // Services (may be null: headless tests run without them).
    PrefStore* prefs() const { return prefs_; }
    void set_prefs(PrefStore* prefs) { prefs_ = prefs; }
    const ClassRegistry& registry() const { return *registry_; }
    void set_registry(const ClassRegistry* registry) { registry_ = registry ? registry : &empty_registry_; }
    // Higher engine layers (the scene manager, physics, UI) register themselves here so that
    // scripts reach them through their world: world.service<SceneManager>().
    template <class S>
    void set_service(S* service) { services_[typeid(S)] = service; }
    template <class S>
    S* service() const {
        auto it = services_.find(typeid(S));
        return it == services_.end() ? nullptr : static_cast<S*>(it->second);
    }
    void add_system(WorldSystem* system) { systems_.push_back(system); }
    void remove_system(WorldSystem* system) { std::erase(systems_, system); }

    // A new object, live at once (active unless its parent is inactive).
    GameObject& create(std::string name, GameObject* parent = nullptr);

    // Objects built off-line (by the scene loader) join the world here: `objects` are owned
    // from now on and `roots` (a subset) become live roots, activated in order.
    void adopt(std::vector<std::unique_ptr<GameObject>> objects, const std::vector<GameObject*>& roots,
               GameObject* parent = nullptr);

    // Deferred: the object (and its children) or the component goes at the end of the frame,
    // or once `delay` scaled seconds have passed.
    void destroy(GameObject& object, float delay = 0);
    void destroy(Component& component);
    // Destroys every live root that is not kept alive, now (used by scene switches).
    void destroy_scene_objects();

    // Keeps the object's root across scene switches.
    void keep_alive(GameObject& object);
    bool kept_alive(const GameObject& object) const;

    // Runs after this frame's deferred destroys (scene switches queue themselves here).
    void at_frame_end(std::function<void()> action);

    // A renderer draws this world each frame (a window; never headless). Work whose only use
    // is how things look may be skipped while nothing draws.
    bool drawn() const { return drawn_; }
    void set_drawn(bool drawn) { drawn_ = drawn; }

    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }
    bool has_quit() const { return has_quit_; }

    const std::vector<GameObject*>& roots() const { return roots_; }
    // The object at a path of names from a root ("Canvas/InGame/Btn_Pause"), active or not.
    GameObject* find(std::string_view path) const;

    // Live components of a type: the first active one, or all (inactive ones when asked).
    template <class T>
    T* find_first(bool include_inactive = false) const {
        for (Component* c : components_)
            if (auto* t = component_as<T>(c); t && usable(*c, include_inactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> find_all(bool include_inactive = false) const {
        std::vector<T*> found;
        for (Component* c : components_)
            if (auto* t = component_as<T>(c); t && usable(*c, include_inactive)) found.push_back(t);
        return found;
    }
    // Live (not being destroyed) and, unless `include_inactive`, active and enabled: what the
    // finds above return.
    bool usable(const Component& c, bool include_inactive) const;
    // By class description (automation, diagnostics).
    Component* find_first(const ClassInfo& info, bool include_inactive = false) const;
    const std::vector<Component*>& components() const { return components_; }
    // How many components have joined so far: a search over the components may keep its result
    // until this changes (those that left read null through their Ref).
    std::uint64_t arrivals() const { return arrivals_; }

    // Physics systems deliver their events through these.
    static void send_trigger_enter(Component& to, Collider& other) { to.on_trigger_enter(other); }
    static void send_contact_enter(Component& to, const Contact& contact) { to.on_contact_enter(contact); }

private:
    friend class GameObject;
    friend class Component;

    void register_tree(GameObject& object);
    void update_active(GameObject& object, bool parent_active);
    void activate_component(Component& c);
    void deactivate_component(Component& c);
    void component_added(Component& c);
    void set_component_enabled(Component& c, bool enabled);
    void flush_starts();
    template <class F>
    void tick(std::size_t list, std::uint8_t idle_bit, F&& call);
    void destroy_now(GameObject& object);
    void process_destroys();

    Time time_;
    Scheduler scheduler_{time_};
    Input input_;
    ScreenSettings screen_;
    PrefStore* prefs_ = nullptr;
    ClassRegistry empty_registry_;
    const ClassRegistry* registry_ = &empty_registry_;
    std::vector<WorldSystem*> systems_;
    std::unordered_map<std::type_index, void*> services_;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    std::vector<Component*> components_;  // tick order = order of arrival
    // For each tick callback (physics, frame, late frame), the components not yet known to
    // leave it empty, in order of arrival: the walks visit only these.
    std::array<std::vector<Component*>, 3> tickers_;
    // Which tickers can run (started, enabled, on an active object, not destroyed) changes
    // seldom: each list keeps the places of those that could at the last count, recounted
    // when anything that decides it has changed since (`run_state_` counts the changes).
    std::uint64_t run_state_ = 1;
    std::uint64_t arrivals_ = 0;
    struct Runnable {
        std::uint64_t counted_at = 0;
        std::vector<std::size_t> places;  // indices into the tick list
    };
    std::array<Runnable, 3> runnable_;
    std::vector<Component*> start_queue_;
    struct TimedDestroy {
        Ref<GameObject> object;
        double due = 0;
    };
    std::vector<TimedDestroy> timed_destroys_;
    std::vector<GameObject*> destroy_queue_;
    std::vector<Component*> component_destroy_queue_;
    std::vector<std::function<void()>> frame_end_actions_;
    float physics_accumulator_ = 0;
    bool drawn_ = false;
    bool quit_requested_ = false;
    bool has_quit_ = false;
};

}  // namespace engine
