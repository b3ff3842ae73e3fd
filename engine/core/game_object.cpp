/*
 * Keeps the hierarchy's links in step and passes each change on to the world. An object with a
 * parent stands in that parent's child list and a live root in the world's root list; re-parenting
 * and sibling order edit whichever list applies. A change of switch or parent on a live object
 * ends in World::update_active, and components of both add_component forms enter through attach.
 */
#include "engine/core/game_object.h"

#include "engine/core/world.h"

#include <algorithm>

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::set_active(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    // The second argument speaks for the parent's side only; a root counts as under an active
    // parent. Off-line, or once destruction is requested, only the flag changes.
    if (live_ && !destroyed_) world_.update_active(*this, !parent_ || parent_->active_in_hierarchy_);
}

void GameObject::set_parent(GameObject* parent, bool keep_world_pose) {
    if (parent == parent_) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    if (parent && parent->live_ != live_) return;  // live and off-line trees never mix

    // Read before the links change, so that the old world pose can be set again under the new
    // parent.
    const Vec3 position = transform_.position();
    const Quat rotation = transform_.rotation();
    if (parent_)
        std::erase(parent_->children_, this);
    else if (live_)
        std::erase(world_.roots_, this);
    parent_ = parent;
    if (parent_)
        parent_->children_.push_back(this);
    else if (live_)
        world_.roots_.push_back(this);
    if (keep_world_pose) {
        transform_.set_position(position);
        transform_.set_rotation(rotation);
    }
    if (live_ && !destroyed_) world_.update_active(*this, !parent_ || parent_->active_in_hierarchy_);
}

int GameObject::sibling_index() const {
    const auto& siblings = parent_ ? parent_->children_ : world_.roots_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    // A root that is not live stands in neither list and also answers 0.
    return it == siblings.end() ? 0 : int(it - siblings.begin());
}

void GameObject::set_sibling_index(int index) {
    auto& siblings = parent_ ? parent_->children_ : world_.roots_;
    auto it = std::find(siblings.begin(), siblings.end(), this);
    if (it == siblings.end()) return;
    siblings.erase(it);
    // Clamped after the erase, when the list no longer counts this object: among three siblings, 9
    // becomes 2, the last place.
    index = std::clamp(index, 0, int(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

GameObject* GameObject::find_child(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        // Skipped parts leave `current` alone, so "Panel//Button" equals "Panel/Button" and an
        // empty path returns this object.
        if (name.empty() || name == ".") continue;
        // The first child of that name is taken for good; a namesake after it is not tried if the
        // rest of the path fails.
        auto it = std::find_if(current->children_.begin(), current->children_.end(),
                               [&](const GameObject* c) { return c->name_ == name; });
        if (it == current->children_.end()) return nullptr;
        current = *it;
    }
    return const_cast<GameObject*>(current);
}

Component& GameObject::add_component(const ClassInfo& info) {
    auto component = info.create();
    Component& ref = *component;
    attach(std::move(component), info);
    return ref;
}

void GameObject::attach(std::unique_ptr<Component> component, const ClassInfo& info) {
    // The owner and class are set before the world hears of the component.
    component->object_ = this;
    component->info_ = &info;
    Component& c = *component;
    components_.push_back(std::move(component));
    if (live_) world_.component_added(c);
}

std::string path_of(const GameObject& object) {
    std::string path = object.name();
    for (const GameObject* p = object.parent(); p; p = p->parent()) path = p->name() + "/" + path;
    return path;
}

}  // namespace engine
