/*
 * Deactivates its own object at start when IsFirsttime is stored as 1; otherwise, or without
 * preferences, leaves it alone.
 */
#include "game/services/start_control.h"

#include "engine/core/world.h"
#include "engine/prefs/pref_store.h"
#include "game/progress/pref_keys.h"

namespace game {

void StartControl::on_start() {
    if (world().prefs() && world().prefs()->get_int(keys::IsFirsttime, 0) == 1) game_object().set_active(false);
}

}  // namespace game
