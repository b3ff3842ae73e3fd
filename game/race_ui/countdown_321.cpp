#include "game/race_ui/countdown_321.h"

#include "engine/core/world.h"
#include "game/race/game_manager.h"

namespace game {

void _321::AnimEnd() { GameManager::GameStart = true; }

void _321::on_frame() {
    if (world().input().key_down("Return")) GameManager::GameStart = true;
}

}  // namespace game
