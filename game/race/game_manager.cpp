#include "game/race/game_manager.h"

#include "game/race/trigger_system.h"
#include "game/race_ui/ui_controller.h"

namespace game {

void GameManager::describe(engine::ClassBuilder<GameManager>& c) {
    c.field("playerValues", &GameManager::playerValues)
        .field("opponentValues", &GameManager::opponentValues)
        .field("initialEnginePower", &GameManager::initialEnginePower)
        .static_field("GM", &GM)
        .static_field("UC", &UC)
        .static_field("Car_Index", &Car_Index)
        .static_field("Enemy_Index", &Enemy_Index)
        .static_field("_target", &_target)
        .static_field("GameStart", &GameStart)
        .static_field("Update_Meter", &Update_Meter)
        .static_field("GameOver", &GameOver)
        .static_field("Give_Boost", &Give_Boost)
        .static_field("Early_Shift", &Early_Shift)
        .static_field("Perfect_Shift", &Perfect_Shift)
        .static_field("Late_Shift", &Late_Shift)
        .static_field("Get_Ready", &Get_Ready)
        .static_field("Early_Prompt", &Early_Prompt)
        .static_field("Perfect_Prompt", &Perfect_Prompt)
        .static_field("Late_Prompt", &Late_Prompt)
        .static_field("ChangeGear", &ChangeGear)
        .static_field("RatePopUpCounter", &RatePopUpCounter)
        .static_field("DontShowPop", &DontShowPop);
}

void GameManager::Reset() {
    GameOver = false;
    Give_Boost = false;
    Update_Meter = false;
    GameStart = false;
    Early_Shift = false;
    Perfect_Shift = false;
    Late_Shift = false;
    Perfect_Prompt = false;
    Late_Prompt = false;
    ChangeGear = false;
    TriggerSystem::Timer = false;
}

}  // namespace game
