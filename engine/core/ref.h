#pragma once
// Ref<T>: a reference to a scene object or component that knows when its target is gone.
// Scripts hold Refs, never ownership; a Ref to a destroyed target reads as null.

#include <memory>

namespace engine {

// The token every object and component owns; Refs watch it.
using AliveToken = std::shared_ptr<const bool>;

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target) {
        if (target) alive_ = target->alive_token();
    }
    template <class U>
        requires std::is_convertible_v<U*, T*>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return alive_.expired() ? nullptr : target_; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return get() == other.get(); }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* target_ = nullptr;
    std::weak_ptr<const bool> alive_;
};

}  // namespace engine
