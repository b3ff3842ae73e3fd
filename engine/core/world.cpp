/*
 * Advances the scene frame by frame and carries components from arrival to deletion. New
 * components join flat lists that the ticks walk in order of arrival, while update_active and
 * set_component_enabled decide when they are activated and queued for their start. Destroying only
 * marks and queues; process_destroys later runs the callbacks and frees the memory. A change to
 * what may run has to raise run_state_, or tick goes on using stale positions.
 */
#include "engine/core/world.h"

#include "engine/log/log.h"

#include <algorithm>

namespace engine {

World::World() = default;

// Owned objects go without callbacks: the process (or test) is tearing down.
World::~World() = default;

// ---- frame ----

void World::step(float real_seconds) {
    // A negative time counts as zero. The cap comes before the scale, so after a long stall game
    // time falls behind real time instead of demanding a burst of physics steps.
    time_.real_delta = std::max(0.0f, real_seconds);
    time_.real += time_.real_delta;
    time_.frame_delta = std::min(time_.real_delta, Time::max_frame_delta) * std::max(0.0f, time_.scale);
    time_.game += time_.frame_delta;
    ++time_.frame;

    for (WorldSystem* s : systems_) s->frame_start(*this);
    flush_starts();
    if (time_.scale > 0) {
        // Time short of a full step carries over to later frames. With a step of 0.02 s, a frame
        // of 0.05 s from an empty accumulator runs two steps and leaves 0.01 s.
        physics_accumulator_ += time_.frame_delta;
        // A small tolerance keeps 60 frames of 1/60 s at exactly 50 steps despite rounding.
        while (physics_accumulator_ >= Time::fixed_step - 1e-6f) {
            physics_accumulator_ -= Time::fixed_step;
            time_.in_physics_tick = true;
            tick(0, Component::idle_physics, [](Component& c) { c.on_physics(); });
            time_.in_physics_tick = false;
            for (WorldSystem* s : systems_) s->physics_step(*this);
            time_.physics_time += Time::fixed_step;
            ++time_.physics_steps;
            scheduler_.resume_after_physics_step();
        }
        // The tolerance can let a step run slightly early and leave the accumulator just below
        // zero, hence the clamp.
        time_.physics_lag = std::max(0.0f, physics_accumulator_);
    }
    flush_starts();
    tick(1, Component::idle_frame, [](Component& c) { c.on_frame(); });
    scheduler_.resume_timed();
    scheduler_.run_delayed_calls();
    tick(2, Component::idle_late_frame, [](Component& c) { c.on_late_frame(); });
    for (WorldSystem* s : systems_) s->draw(*this);
    scheduler_.resume_end_of_frame();
    process_destroys();

    // Moved out first, so an action that queues another neither disturbs this loop nor runs the
    // new one before the next frame's end.
    auto actions = std::move(frame_end_actions_);
    frame_end_actions_.clear();
    for (auto& action : actions) action();

    input_.end_frame();
    if (quit_requested_ && !has_quit_) {
        has_quit_ = true;
        // Walked by index because on_quit may add components and so reallocate the list.
        for (std::size_t i = 0; i < components_.size(); ++i)
            if (!components_[i]->destroyed_ && components_[i]->created_) components_[i]->on_quit();
    }
}

// Runs one callback over one list, using the remembered places while run_state_ is unchanged. Say
// the list is A, B, C, D and the places are 0 and 2: if A's callback enables B, rest becomes 1 and
// B, C and D are each asked again, so B still runs this tick if it has started.
template <class F>
void World::tick(std::size_t list, std::uint8_t idle_bit, F&& call) {
    std::vector<Component*>& tickers = tickers_[list];
    const auto runs = [](const Component& c) { return c.started_ && c.is_active_and_enabled(); };
    Runnable& runnable = runnable_[list];
    if (runnable.counted_at != run_state_) {
        runnable.places.clear();
        for (std::size_t i = 0; i < tickers.size(); ++i)
            if (runs(*tickers[i])) runnable.places.push_back(i);
        runnable.counted_at = run_state_;
    }
    // Components added during the tick wait for the next one; the list may grow meanwhile.
    const std::size_t count = tickers.size();
    bool found_idle = false;
    // While nothing changes, the ones counted are exactly the ones that run. Once a callback
    // changes what runs, the rest of the list is walked and each one asked again.
    const std::uint64_t state = run_state_;
    std::size_t rest = count;
    for (const std::size_t i : runnable.places) {
        Component& c = *tickers[i];
        call(c);
        found_idle = found_idle || (c.idle_ & idle_bit);
        if (run_state_ != state) {
            rest = i + 1;
            break;
        }
    }
    for (std::size_t i = rest; i < count; ++i) {
        Component& c = *tickers[i];
        if (!runs(c)) continue;
        call(c);
        found_idle = found_idle || (c.idle_ & idle_bit);
    }
    // Idle components leave this list alone and stay in the others. Removal waits for the end of
    // the walk because it shifts positions, which also makes the remembered places stale.
    if (found_idle) {
        std::erase_if(tickers, [idle_bit](const Component* c) { return c->idle_ & idle_bit; });
        ++run_state_;
    }
}

// Starts components in batches: an on_start that activates others fills the emptied queue, and the
// outer loop takes that batch next, so no start is pending on return.
void World::flush_starts() {
    while (!start_queue_.empty()) {
        auto queue = std::move(start_queue_);
        start_queue_.clear();
        for (Component* c : queue) {
            c->start_queued_ = false;
            if (c->started_ || !c->is_active_and_enabled()) continue;  // queued again when next activated
            c->started_ = true;
            ++run_state_;
            c->on_start();
        }
    }
}

// ---- objects ----

GameObject& World::create(std::string name, GameObject* parent) {
    auto object = std::make_unique<GameObject>(*this, std::move(name));
    GameObject& o = *object;
    o.live_ = true;
    objects_.push_back(std::move(object));
    if (parent && parent->live_) {
        o.parent_ = parent;
        parent->children_.push_back(&o);
    } else {
        roots_.push_back(&o);
    }
    update_active(o, !o.parent_ || o.parent_->active_in_hierarchy_);
    return o;
}

// Works in two passes: the trees are all registered and linked before any callback runs, so
// on_create in one root can already find objects of the others. A root destroyed by an earlier
// callback is skipped.
void World::adopt(std::vector<std::unique_ptr<GameObject>> objects, const std::vector<GameObject*>& roots,
                  GameObject* parent) {
    for (auto& o : objects) objects_.push_back(std::move(o));
    for (GameObject* root : roots) {
        register_tree(*root);
        if (parent && parent->live_) {
            root->parent_ = parent;
            parent->children_.push_back(root);
        } else {
            roots_.push_back(root);
        }
    }
    for (GameObject* root : roots)
        if (!root->destroyed_) update_active(*root, !root->parent_ || root->parent_->active_in_hierarchy_);
}

void World::register_tree(GameObject& object) {
    object.live_ = true;
    for (auto& c : object.components_) {
        components_.push_back(c.get());
        for (auto& tickers : tickers_) tickers.push_back(c.get());
        ++run_state_;
        ++arrivals_;
    }
    for (GameObject* child : object.children_) register_tree(*child);
}

// On a change, runs the component callbacks and then descends to the children. When the state
// already matches it returns at once, so repeated calls are harmless and whole unchanged subtrees
// are passed over.
void World::update_active(GameObject& object, bool parent_active) {
    const bool active = object.live_ && !object.destroyed_ && object.active_self_ && parent_active;
    if (active == object.active_in_hierarchy_) return;
    object.active_in_hierarchy_ = active;
    ++run_state_;
    // Callbacks may add components: walk by index.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroyed_) continue;
        if (active) {
            if (!c.created_) {
                // Set before the call, so a nested update_active from on_create cannot create the
                // component twice. Later toggling of the object does not repeat it either.
                c.created_ = true;
                c.on_create();
            }
            // on_create may have switched the object off again.
            if (!object.active_in_hierarchy_) return;
            if (c.enabled_ && !c.activated_) activate_component(c);
        } else {
            if (c.activated_) deactivate_component(c);
            scheduler_.stop_all(c);
        }
    }
    // If a callback flipped the object meanwhile, the nested call has already dealt with the
    // children, so this outdated pass stops.
    if (object.active_in_hierarchy_ != active) return;
    const auto children = object.children_;  // callbacks may re-parent
    for (GameObject* child : children)
        if (child->parent_ == &object) update_active(*child, object.active_in_hierarchy_);
}

// Queues on_start for the next flush_starts, with started_ and start_queued_ ruling out a second
// entry. If on_activate disables the component it is still queued, and flush_starts passes over
// it.
void World::activate_component(Component& c) {
    c.activated_ = true;
    c.on_activate();
    if (!c.started_ && !c.start_queued_) {
        c.start_queued_ = true;
        start_queue_.push_back(&c);
    }
}

void World::deactivate_component(Component& c) {
    c.activated_ = false;
    c.on_deactivate();
}

// Lists the component before its callbacks, so searches made from on_create already see it. On an
// inactive object, creation is left to update_active.
void World::component_added(Component& c) {
    components_.push_back(&c);
    for (auto& tickers : tickers_) tickers.push_back(&c);
    ++run_state_;
    ++arrivals_;
    GameObject& o = c.game_object();
    if (!o.active_in_hierarchy_) return;
    c.created_ = true;
    c.on_create();
    if (c.enabled_ && !c.activated_ && o.active_in_hierarchy_ && !c.destroyed_) activate_component(c);
}

// The flag is stored even while the object is inactive or not live, and update_active reads it on
// activation. Setting the same value again causes no callback.
void World::set_component_enabled(Component& c, bool enabled) {
    c.enabled_ = enabled;
    ++run_state_;
    if (!c.game_object().live_ || !c.game_object().active_in_hierarchy_ || c.destroyed_) return;
    if (enabled && !c.activated_) activate_component(c);
    if (!enabled && c.activated_) deactivate_component(c);
}

bool World::usable(const Component& c, bool include_inactive) const {
    if (c.destroyed_ || c.object_->destroyed_) return false;
    return include_inactive || c.is_active_and_enabled();
}

Component* World::find_first(const ClassInfo& info, bool include_inactive) const {
    for (Component* c : components_)
        // The exact class first: it spares the type test, which walks the class tree (and
        // decides alone for a class nothing derives from).
        if ((c->info_ == &info || (!info.sealed && info.is_instance(*c))) && usable(*c, include_inactive)) return c;
    return nullptr;
}

// For Canvas/InGame/Btn_Pause the root name is Canvas and the rest is InGame/Btn_Pause. Roots may
// share a name, so a failed search below one goes on to the next.
GameObject* World::find(std::string_view path) const {
    const auto slash = path.find('/');
    const std::string_view root_name = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (GameObject* root : roots_) {
        if (root->name_ != root_name) continue;
        if (GameObject* found = root->find_child(rest)) return found;
    }
    return nullptr;
}

// The mark sits on the topmost ancestor, where kept_alive reads it, so an object later moved under
// another root follows that root's mark.
void World::keep_alive(GameObject& object) {
    GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    root->keep_alive_ = true;
}

bool World::kept_alive(const GameObject& object) const {
    const GameObject* root = &object;
    while (root->parent_) root = root->parent_;
    return root->keep_alive_;
}

void World::at_frame_end(std::function<void()> action) { frame_end_actions_.push_back(std::move(action)); }

// ---- destroying ----

void World::destroy(GameObject& object, float delay) {
    if (object.destroyed_) return;
    if (delay > 0) {
        // The due time is on the scaled clock, so the wait stands still at time scale 0. If an
        // object has several timed requests, the earliest destroys it and the later ones have no
        // effect.
        timed_destroys_.push_back({&object, time_.game + delay});
        return;
    }
    object.destroyed_ = true;
    destroy_queue_.push_back(&object);
}

void World::destroy(Component& component) {
    if (component.destroyed_) return;
    component.destroyed_ = true;
    ++run_state_;
    component_destroy_queue_.push_back(&component);
}

void World::destroy_scene_objects() {
    const auto roots = roots_;
    for (GameObject* root : roots) {
        if (root->keep_alive_) continue;
        root->destroyed_ = true;
        // A root already queued through destroy is entered twice here; process_destroys skips the
        // second entry because live_ is false by then.
        destroy_queue_.push_back(root);
    }
    process_destroys();
}

namespace {
void collect_tree(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (GameObject* child : object.children()) collect_tree(*child, out);
}
}  // namespace

void World::process_destroys() {
    std::erase_if(timed_destroys_, [&](TimedDestroy& d) {
        if (!d.object) return true;
        if (time_.game < d.due - 1e-6) return false;
        // Without a delay, destroy only marks and queues, so timed_destroys_ is not altered while
        // it is being filtered.
        destroy(*d.object);
        return true;
    });
    if (destroy_queue_.empty() && component_destroy_queue_.empty()) return;

    bool freed_any = false;
    // Callbacks may destroy more: run until nothing is queued.
    while (!destroy_queue_.empty() || !component_destroy_queue_.empty()) {
        auto components = std::move(component_destroy_queue_);
        component_destroy_queue_.clear();
        for (Component* c : components) {
            if (c->activated_) deactivate_component(*c);
            scheduler_.stop_all(*c);
            scheduler_.cancel_all_invokes(*c);
            if (c->created_) c->on_destroy();
            freed_any = true;
        }
        auto objects = std::move(destroy_queue_);
        destroy_queue_.clear();
        for (GameObject* root : objects) {
            if (!root->live_) continue;  // already gone with an ancestor
            destroy_now(*root);
            freed_any = true;
        }
    }
    if (!freed_any) return;

    // Raw pointers leave the lists before the owners are erased below, because these tests read
    // the components and their objects. The reverse order would read freed memory.
    std::erase_if(start_queue_, [](Component* c) { return c->destroyed_ || !c->object_->live_; });
    const auto gone = [](const Component* c) { return c->destroyed_ || !c->object_->live_; };
    std::erase_if(components_, gone);
    for (auto& tickers : tickers_) std::erase_if(tickers, gone);
    ++run_state_;
    for (auto& o : objects_) {
        if (!o->live_) continue;
        std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
    }
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o->live_; });
}

// Tears a tree down in two passes, deactivating its components throughout before the first
// on_destroy. The objects stay allocated until process_destroys frees them.
void World::destroy_now(GameObject& root) {
    std::vector<GameObject*> tree;
    collect_tree(root, tree);
    ++run_state_;
    for (GameObject* o : tree) {
        o->destroyed_ = true;
        o->active_in_hierarchy_ = false;
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            if (c.activated_) deactivate_component(c);
        }
    }
    for (GameObject* o : tree) {
        for (std::size_t i = 0; i < o->components_.size(); ++i) {
            Component& c = *o->components_[i];
            scheduler_.stop_all(c);
            scheduler_.cancel_all_invokes(c);
            // A component already marked gets its on_destroy from the component queue in
            // process_destroys, so calling it here would run it twice.
            if (c.created_ && !c.destroyed_) {
                c.destroyed_ = true;
                c.on_destroy();
            }
            c.destroyed_ = true;
        }
        for (WorldSystem* s : systems_) s->object_destroyed(*o);
    }
    if (root.parent_)
        std::erase(root.parent_->children_, &root);
    else
        std::erase(roots_, &root);
    root.parent_ = nullptr;
    for (GameObject* o : tree) o->live_ = false;
}

}  // namespace engine
