#include "game/race_ui/toturial_events.h"

#include "engine/core/world.h"
#include "game/fx/null_safe.h"

namespace game {

void Toturial_Events::describe(engine::ClassBuilder<Toturial_Events>& c) {
    c.field("InGame", &Toturial_Events::InGame).required()
        .field("timeTakenDuringLerp", &Toturial_Events::timeTakenDuringLerp)
        .field("_isLerping", &Toturial_Events::_isLerping)
        .field("_timeStartedLerping", &Toturial_Events::_timeStartedLerping)
        .field("ObjectsToActivate", &Toturial_Events::ObjectsToActivate)
        .field("ObjectsToDeactivate", &Toturial_Events::ObjectsToDeactivate)
        .field("FocusPanel", &Toturial_Events::FocusPanel).required()
        .field("Focus_Obj", &Toturial_Events::Focus_Obj)
        .field("WaitTime", &Toturial_Events::WaitTime)
        .method("StartTheGear", &Toturial_Events::StartTheGear)
        .method("Show_Hints", &Toturial_Events::Show_Hints)
        .method("HideHint", &Toturial_Events::HideHint)
        .routine("_WaitTime", &Toturial_Events::_WaitTime);
}

void Toturial_Events::on_activate() { begin(); }

void Toturial_Events::StartTheGear() {
    begin();
    _timeStartedLerping = 2;
}

void Toturial_Events::begin() {
    timeTakenDuringLerp = 0.75f;
    start_routine("_WaitTime");
}

engine::Routine Toturial_Events::_WaitTime() {
    co_await engine::wait_seconds(WaitTime);
    _isLerping = true;
}

// The freeze and the hint come in the same tick. A freeze whose hint is not yet due would
// never end: no physics tick runs at time scale 0 to show it, and nothing else would lift it.
void Toturial_Events::on_physics() {
    if (!_isLerping) return;
    const double since = world().time().game - double(_timeStartedLerping);
    if (timeTakenDuringLerp > 0 && since / double(timeTakenDuringLerp) < 1) return;
    world().time().scale = 0;
    Show_Hints();
    _isLerping = false;
}

void Toturial_Events::Show_Hints() {
    for (const Object& object : ObjectsToActivate) set_active(object, true);
    for (const Object& object : ObjectsToDeactivate) set_active(object, false);
    set_active(FocusPanel, true);
    for (const Object& object : Focus_Obj)
        if (object && FocusPanel) object->set_parent(FocusPanel.get());
    hint_up_ = true;
}

// The controls go back before the panel goes off: switched off with it, a control would
// lose the press that called this (a held pedal would never see its release).
void Toturial_Events::HideHint() {
    for (const Object& object : ObjectsToActivate) set_active(object, false);
    for (const Object& object : ObjectsToDeactivate) set_active(object, true);
    for (const Object& object : Focus_Obj)
        if (object && InGame) object->set_parent(InGame.get());
    set_active(FocusPanel, false);
    world().time().scale = 1;
    hint_up_ = false;
}

}  // namespace game
