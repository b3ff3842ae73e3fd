#include "game/game_setup.h"

#include "game/demo/demo_clock.h"
#include "game/frontend/main_menu_controller.h"
#include "game/race/ai_controller.h"
#include "game/race/car_inputs_custom.h"
#include "game/race/custom_follow_ai.h"
#include "game/race/game_manager.h"
#include "game/race/gas_motor.h"
#include "game/race/input_controller.h"
#include "game/race/trigger_system.h"
#include "game/race_ui/ui_controller.h"
#include "game/services/ads_manager.h"
#include "vehicle/chassis/wheel.h"

namespace game {

void install(engine::ClassRegistry& registry) {
    registry.add<GameManager>()
        .add<TriggerSystem>()
        .add<GasMotor>()
        .add<Car_Inputs_Custom>()
        .add<InputController>()
        .add<CustomFollowAI>()
        .add<AI_Controller>()
        .add<UIController>()
        .add<MainMenuController>()
        .add<AdsManager>()
        .add<DemoClock>();
    // Wheels feel the road only once the race runs: until then both cars count as airborne.
    vehicle::Wheel::ground_contact_switch = &GameManager::Update_Meter;
}

}  // namespace game
