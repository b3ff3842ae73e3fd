#include "game/race_ui/ui_controller.h"

#include "game/race/game_manager.h"

namespace game {

void UIController::describe(engine::ClassBuilder<UIController>& c) {
    c.static_field("UC", &UC)
        .field("GM", &UIController::GM)
        .field("Level_Start", &UIController::Level_Start)
        .field("Level_Complete", &UIController::Level_Complete)
        .field("Level_Fail", &UIController::Level_Fail)
        .field("Level_Load", &UIController::Level_Load)
        .field("Level_Pause", &UIController::Level_Pause)
        .field("InGame", &UIController::InGame)
        .field("Btn_Pause", &UIController::Btn_Pause)
        .field("Meter", &UIController::Meter)
        .field("FadePanel", &UIController::FadePanel)
        .field("FocusPanel", &UIController::FocusPanel)
        .field("RestrictPrompt", &UIController::RestrictPrompt)
        .field("myUI_images", &UIController::myUI_images)
        .field("English_images", &UIController::English_images)
        .field("Arabic_images", &UIController::Arabic_images)
        .field("Toturial_level", &UIController::Toturial_level)
        .field("Shift_Early_Prompt", &UIController::Shift_Early_Prompt)
        .field("Shift_Perfect_Prompt", &UIController::Shift_Perfect_Prompt)
        .field("Shift_Late_Prompt", &UIController::Shift_Late_Prompt)
        .field("Gear_Prompt", &UIController::Gear_Prompt)
        .field("Early_Obj", &UIController::Early_Obj)
        .field("Perfect_Obj", &UIController::Perfect_Obj)
        .field("Late_Obj", &UIController::Late_Obj)
        .field("Get_Ready", &UIController::Get_Ready)
        .field("needle", &UIController::needle)
        .field("needle_blue", &UIController::needle_blue)
        .field("needle_green", &UIController::needle_green)
        .field("needle_red", &UIController::needle_red)
        .field("Rpm_Needle", &UIController::Rpm_Needle)
        .field("Acceleromter_Needle", &UIController::Acceleromter_Needle)
        .field("Rpm_Meter", &UIController::Rpm_Meter)
        .field("Acceleromter_Meter", &UIController::Acceleromter_Meter)
        .field("PerfectPatch", &UIController::PerfectPatch)
        .field("Start_Bar", &UIController::Start_Bar)
        .field("Txt_Chapter", &UIController::Txt_Chapter)
        .field("Txt_LvlDescription", &UIController::Txt_LvlDescription)
        .field("Txt_Task", &UIController::Txt_Task)
        .field("Txt_TimerText", &UIController::Txt_TimerText)
        .field("Txt_Position", &UIController::Txt_Position)
        .field("Txt_Suffix", &UIController::Txt_Suffix)
        .field("Player_Distance", &UIController::Player_Distance)
        .field("Enemy_Distance", &UIController::Enemy_Distance);
}

}  // namespace game
