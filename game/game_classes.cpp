/*
 * Registers six classes in one chained call; `install` in game_setup.cpp adds the same six among
 * its own, so renaming or removing one touches both lists.
 */
#include "game/game_classes.h"

#include "game/demo/demo_clock.h"
#include "game/frontend/main_menu_controller.h"
#include "game/race/game_manager.h"
#include "game/race/trigger_system.h"
#include "game/race_ui/ui_controller.h"
#include "game/services/ads_manager.h"

namespace game {

void add_game_classes(engine::ClassRegistry& registry) {
    registry.add<GameManager>()
        .add<TriggerSystem>()
        .add<UIController>()
        .add<MainMenuController>()
        .add<AdsManager>()
        .add<DemoClock>();
}

}  // namespace game
