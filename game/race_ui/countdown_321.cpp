#include "game/race_ui/countdown_321.h"

#include "engine/core/world.h"
#include "game/race/game_manager.h"

namespace game {

void _321::AnimEnd() { GameManager::GameStart = true; }

// Return skips only a countdown that is running: not once the race has started, nor on the
// pause panel.
void _321::on_frame() {
    if (!world().input().key_down("Return")) return;
    const bool started = GameManager::GM && GameManager::GM->race_started();
    if (!started && world().time().scale > 0) GameManager::GameStart = true;
}

}  // namespace game
