#pragma once
// Null-safe switches for optional scene references: a reference the scene left unset (or whose
// object is gone) is passed over, so callers need not test each one.

#include "engine/core/game_object.h"
#include "engine/ui/text.h"

#include <string>

namespace game {

inline void set_active(const engine::Ref<engine::GameObject>& object, bool active) {
    if (object) object->set_active(active);
}

inline void set_text(const engine::Ref<engine::Text>& label, std::string text) {
    if (label) label->text = std::move(text);
}

// The object's own switch is on (whatever its parents say).
inline bool showing(const engine::Ref<engine::GameObject>& object) { return object && object->active_self(); }

}  // namespace game
