#pragma once
// Toturial_Events: one hint step of the tutorial. Each time its object is activated it waits
// WaitTime scaled seconds, then in the next physics tick freezes the game (time scale 0) and
// shows its hint: the hint objects come up, the dimming panel goes on and the controls the
// hint asks for are lifted over it. HideHint, bound to those controls, puts everything back
// and lets the game run again.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"

#include <vector>

namespace game {

class Toturial_Events final : public engine::Component {
public:
    static constexpr std::string_view class_name = "Toturial_Events";
    static void describe(engine::ClassBuilder<Toturial_Events>& c);

    using Object = engine::Ref<engine::GameObject>;

    // Runs the step again, as an activation does, reckoning the hint's delay from 2 s on the
    // game clock.
    void StartTheGear();
    void Show_Hints();
    void HideHint();  // also restores time scale 1

    engine::Routine _WaitTime();

    // Show_Hints has run and HideHint has not since: the step waits for its control.
    bool hint_up() const { return hint_up_; }

    // Scene fields.
    Object InGame;  // the focused controls return under it
    float timeTakenDuringLerp = 0.75f;
    bool _isLerping = false;
    float _timeStartedLerping = 0;
    std::vector<Object> ObjectsToActivate;
    std::vector<Object> ObjectsToDeactivate;
    Object FocusPanel;
    std::vector<Object> Focus_Obj;
    float WaitTime = 0;

protected:
    void on_activate() override;
    void on_physics() override;

private:
    void begin();

    bool hint_up_ = false;
};

}  // namespace game
