#pragma once
// Adapters that let animation clips and the menus call into the scene.
//   Anim_Event      clip events: run its event list, or hide-and-freeze / show-and-resume
//                   its own object (canvas-group alpha and animator speed).
//   PlayUIAnim      toggles the UI tween on its own object; the menu staggers it by `delay`.
//   Red_CustomFill  a marker for the scenes; it does nothing.

#include "engine/core/component.h"
#include "engine/core/custom_events.h"

namespace game {

class Anim_Event : public engine::Component {
public:
    static constexpr std::string_view class_name = "Anim_Event";
    static void describe(engine::ClassBuilder<Anim_Event>& c);

    void CallAnimEvent();
    void PauseAnim();
    void ResumeAnim();

    engine::CustomEvents AnimEvent;

private:
    void set_shown(float value);
};

class PlayUIAnim : public engine::Component {
public:
    static constexpr std::string_view class_name = "PlayUIAnim";
    static void describe(engine::ClassBuilder<PlayUIAnim>& c);

    void PlayAnim();

    float delay = 0;  // seconds; read by the menu
};

class Red_CustomFill : public engine::Component {
public:
    static constexpr std::string_view class_name = "Red_CustomFill";
    static void describe(engine::ClassBuilder<Red_CustomFill>&) {}
};

}  // namespace game
