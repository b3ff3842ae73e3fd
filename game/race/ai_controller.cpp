#include "game/race/ai_controller.h"

#include "engine/core/world.h"
#include "game/race/game_manager.h"
#include "vehicle/chassis/vehicle.h"

#include <algorithm>

namespace game {

void AI_Controller::on_start() {
    VP = get_component<vehicle::Vehicle>();
    aiValues = GameManager::GM ? &GameManager::GM->opponentValues : nullptr;
    values_owner_ = GameManager::GM.get();
}

void AI_Controller::on_frame() {
    if (raceCompleted || !VP) return;
    currentSpeed = VP->speed() * 2.23694f * 1.5f;
    topSpeed = std::max(topSpeed, currentSpeed);
    startTime += world().time().frame_delta;
    // The record lives on the race director; a level without one records nothing.
    if (aiValues && values_owner_) {
        aiValues->top_Speed = topSpeed;
        aiValues->race_Time = startTime;
    }
}

}  // namespace game
