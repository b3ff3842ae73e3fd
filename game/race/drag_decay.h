#pragma once
// A drag that falls back to 0 step by step: the shift penalties of the player's car and the
// opponent's drag after a boost. Each step is a new run of the script's routine `name`,
// started by name, so that stopping that name ends the whole chain at once.

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/physics/rigidbody.h"

#include <string>

namespace game {

struct DragDecay {
    float step = 0.1f;       // drag lost per step
    float interval = 0.25f;  // scaled seconds before each step
};

// Waits one interval; while the drag is above 0, lowers it by one step (never below 0) and
// starts `name` again on `script`; once it is 0, stops every `name` of `script`. `running`,
// when given, is true from the start of the chain until it stops by itself.
engine::Routine drag_decay(engine::Component& script, std::string name, engine::Ref<engine::Rigidbody> body,
                           DragDecay decay, bool* running = nullptr);

}  // namespace game
