/*
 * Looks up a sprite name by the static car index on activation; a missing Image or an index
 * outside `Car_Sprites` is logged and leaves any picture as it was.
 */
#include "game/frontend/activate_car.h"

#include "engine/log/log.h"
#include "engine/ui/image.h"
#include "game/race/game_manager.h"

namespace game {

void Activate_Car::on_activate() {
    auto* image = get_component<engine::Image>();
    const int car = GameManager::Car_Index;
    if (!image || car < 0 || car >= int(Car_Sprites.size())) {
        engine::log::error("Activate_Car on '{}': {} for car {}", engine::path_of(game_object()),
                           image ? "no picture" : "no Image on its object", car);
        return;
    }
    image->sprite = Car_Sprites[std::size_t(car)];
}

}  // namespace game
