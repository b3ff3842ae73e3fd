#pragma once
// Boost_Anim: the boost overlay. While its clip plays, the overlay's own camera replaces the
// camera of `ParentCamera`; the clip's last event (AnimEnd) hands back and hides the overlay.

#include "engine/animation/animator.h"
#include "engine/core/component.h"

namespace game {

class Boost_Anim : public engine::Component {
public:
    static constexpr std::string_view class_name = "Boost_Anim";
    static void describe(engine::ClassBuilder<Boost_Anim>& c);

    void AnimEnd();

    engine::Ref<engine::GameObject> ParentCamera;  // holds the camera the overlay replaces
    engine::Ref<engine::Animator> _animator;

protected:
    void on_activate() override;

private:
    void set_parent_camera(bool enabled);
};

}  // namespace game
