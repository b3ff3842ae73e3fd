#pragma once
// Audience: one spectator. On activation it picks one of six idle animations and a size;
// during the race it turns about its vertical axis to follow the player's car, where a
// renderer draws it (headless it keeps its rotation and its idle waits: nothing else depends on
// them).

#include "engine/animation/animator.h"
#include "engine/core/component.h"

namespace game {

class Audience : public engine::Component {
public:
    static constexpr std::string_view class_name = "Audience";
    static void describe(engine::ClassBuilder<Audience>& c) { c.field("animator", &Audience::animator); }

    static constexpr int idle_count = 6;  // values 1..6 of the animator's parameter "i"

    engine::Ref<engine::Animator> animator;

protected:
    void on_activate() override;
    void on_frame() override;

private:
    int waiting_idle_ = 0;  // the idle drawn while nothing drew the world, played once something does
};

}  // namespace game
