#pragma once
// Fades between screens.
//   Fade       on activation: fade in for 2 s, swap the listed objects, fade out for 2 s,
//              then switch itself off.
//   Fade_Call  on activation: close-or-open the fade panel, 1 s later run its event and
//              toggle the panel back.
//   FadeImage  fades its own image's alpha in or out over `durationOfLerp` seconds.

#include "engine/core/component.h"
#include "engine/core/custom_events.h"
#include "engine/core/routine.h"
#include "sdk/tween/panel_tween.h"

#include <vector>

namespace game {

class Fade : public engine::Component {
public:
    static constexpr std::string_view class_name = "Fade";
    static void describe(engine::ClassBuilder<Fade>& c);

    engine::Ref<engine::GameObject> FadeIn, FadeOut;
    std::vector<engine::Ref<engine::GameObject>> ObjectsToActivate, ObjectsToDeactivate;

protected:
    void on_activate() override;

private:
    engine::Routine Activate();
};

class Fade_Call : public engine::Component {
public:
    static constexpr std::string_view class_name = "Fade_Call";
    static void describe(engine::ClassBuilder<Fade_Call>& c);

    engine::Ref<sdk::PanelTween> FadePanel;
    engine::CustomEvents fadeEvent;

protected:
    void on_activate() override;

private:
    engine::Routine callFade();
};

class FadeImage : public engine::Component {
public:
    static constexpr std::string_view class_name = "FadeImage";
    static void describe(engine::ClassBuilder<FadeImage>& c);

    // Restart from the start alpha, whatever a running fade had reached.
    void fadeIn();   // 0 -> 1
    void fadeOut();  // 1 -> 0

    float initialAlpha = 0, finalAlpha = 0;
    float durationOfLerp = 0.5f;  // seconds
    float currentTime = 0;
    bool isLerping = false;

protected:
    void on_frame() override;

private:
    void begin(float from, float to);
};

}  // namespace game
