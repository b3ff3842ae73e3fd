#pragma once
// UIController: the in-race user interface of a level. It holds the scene references of every
// panel, prompt, gauge and label that the race director and its companions switch (reached
// through UIController::UC), and handles the in-race buttons and the end of a level.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <string>
#include <vector>

namespace game {

class GameManager;

class UIController : public engine::Component {
public:
    static constexpr std::string_view class_name = "UIController";
    static void describe(engine::ClassBuilder<UIController>& c);

    static inline engine::Ref<UIController> UC;  // set when the controller is created

    using Object = engine::Ref<engine::GameObject>;

    // Consulted by the controller's own operations.
    engine::Ref<GameManager> GM;
    Object Level_Start, Level_Complete, Level_Fail, Level_Load, Level_Pause, InGame, Btn_Pause;
    Object Meter;      // may be absent
    Object FadePanel;  // carries the UI tween helper
    Object FocusPanel, RestrictPrompt;
    std::vector<engine::Ref<engine::Image>> myUI_images;
    std::vector<std::string> English_images, Arabic_images;  // sprite names, by the index of myUI_images

    // Held for the race director, the driver input, the launch meter and the distance display.
    Object Toturial_level;
    Object Shift_Early_Prompt, Shift_Perfect_Prompt, Shift_Late_Prompt, Gear_Prompt;
    Object Early_Obj, Perfect_Obj, Late_Obj, Get_Ready;
    engine::Ref<engine::Image> needle;
    std::string needle_blue, needle_green, needle_red;
    Object Rpm_Needle, Acceleromter_Needle, Rpm_Meter, Acceleromter_Meter, PerfectPatch, Start_Bar;
    engine::Ref<engine::Text> Txt_Chapter, Txt_LvlDescription, Txt_Task, Txt_TimerText;
    engine::Ref<engine::Text> Txt_Position, Txt_Suffix;
    engine::Ref<engine::Image> Player_Distance, Enemy_Distance;
};

}  // namespace game
