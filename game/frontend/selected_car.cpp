#include "game/frontend/selected_car.h"

#include "engine/log/log.h"
#include "game/race/game_manager.h"
#include "vehicle/spawner/vehicle_spawner.h"

namespace game {

// The spawner reports a car index it has no car for.
void Selected_Car::on_activate() {
    if (auto* spawner = get_component<vehicle::VehicleSpawner>())
        spawner->spawn(GameManager::Car_Index);
    else
        engine::log::error("Selected_Car on '{}': no VehicleSpawner on its object", engine::path_of(game_object()));
}

}  // namespace game
