/*
 * Ties a node's identity, its hierarchy links and its components together and offers typed lookups
 * over them. Components are owned here, while parent and child links are plain pointers that own
 * nothing. The lookups share one filter, a component_as match that is not marked destroyed;
 * searches downwards recurse through children_, and the upward one climbs parent_. The own switch
 * and the resulting state in the hierarchy are separate flags, and the downward searches test the
 * second.
 */
#pragma once
// GameObject: a scene object with a name, tag, layer, own active switch, a place in the
// hierarchy, a transform and components. Created and destroyed only through the World.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;

class GameObject {
public:
    GameObject(World& world, std::string name);
    ~GameObject();
    // Not copyable: children, components and the transform refer back to the object they belong
    // to.
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool compare_tag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int layer) { layer_ = layer; }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void set_active(bool active);

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // Re-parents; by default the world pose stays where it is. nullptr makes it a root.
    void set_parent(GameObject* parent, bool keep_world_pose = true);
    int sibling_index() const;
    void set_sibling_index(int index);
    // A descendant by a relative path of child names ("Panel/Button"), or nullptr.
    GameObject* find_child(std::string_view path) const;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    World& world() const { return world_; }

    template <class T>
    T& add_component() {
        auto component = std::make_unique<T>();
        // Taken before the move; the component stays at its heap address when its unique_ptr goes
        // into the vector.
        T& ref = *component;
        attach(std::move(component), class_info<T>());
        return ref;
    }
    Component& add_component(const ClassInfo& info);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* get_component() const {
        // The first match in order of adding wins. A component marked destroyed can still be in
        // the list, hence the second test.
        for (const auto& c : components_)
            if (auto* t = component_as<T>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components() const {
        std::vector<T*> found;
        for (const auto& c : components_)
            if (auto* t = component_as<T>(c.get()); t && !c->destroyed_) found.push_back(t);
        return found;
    }
    // Self first, then descendants depth-first; inactive objects only when asked.
    template <class T>
    T* get_component_in_children(bool include_inactive = false) const {
        // Tested again at each level, so an inactive child hides its whole subtree. An object that
        // is not live counts as inactive: searching one needs `include_inactive`.
        if (!include_inactive && !active_in_hierarchy_) return nullptr;
        if (T* t = get_component<T>()) return t;
        for (GameObject* child : children_)
            if (T* t = child->get_component_in_children<T>(include_inactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> get_components_in_children(bool include_inactive = false) const {
        std::vector<T*> found;
        collect_in_children<T>(found, include_inactive);
        return found;
    }
    // Self first, then each ancestor.
    template <class T>
    T* get_component_in_parents() const {
        // Activity is not tested on the way up, so a component on an inactive ancestor is found
        // too.
        for (const GameObject* o = this; o; o = o->parent_)
            if (T* t = o->get_component<T>()) return t;
        return nullptr;
    }

    bool destroyed() const { return destroyed_; }  // destroy requested
    bool live() const { return live_; }            // part of the running world
    const AliveToken& alive_token() const { return alive_; }

private:
    friend class World;
    friend class Lifecycle;

    template <class T>
    void collect_in_children(std::vector<T*>& found, bool include_inactive) const {
        if (!include_inactive && !active_in_hierarchy_) return;
        // Own matches go in before the children's, which gives the same order as
        // get_component_in_children: its result is the first entry here.
        for (T* t : get_components<T>()) found.push_back(t);
        for (GameObject* child : children_) child->collect_in_children<T>(found, include_inactive);
    }
    void attach(std::unique_ptr<Component> component, const ClassInfo& info);

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = false;  // false until live
    bool live_ = false;
    bool destroyed_ = false;
    bool keep_alive_ = false;
    GameObject* parent_ = nullptr;
    // Not owned; the order is the sibling order.
    std::vector<GameObject*> children_;
    // Built from *this while the constructor still runs: the members above are ready by then,
    // those below are not.
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    // Declared last, so this object's hold on the token is released first, before the components
    // are destroyed; name and transform outlast the components.
    AliveToken alive_ = std::make_shared<const bool>(true);
};

template <class T>
T* Component::get_component() const {
    // Needs the owner that GameObject::attach sets, so a component's constructor is too early to
    // call it.
    return object_->get_component<T>();
}

template <class T>
GameObject* ref_target(const Ref<T>& r) {
    // Tested first, since the component branch goes through the ref to reach the owner.
    if (!r) return nullptr;
    if constexpr (std::is_same_v<T, GameObject>)
        return r.get();
    else
        return &r->game_object();
}

template <class C>
C* find_component_for_ref(GameObject& target) {
    return target.get_component<C>();
}

}  // namespace engine
