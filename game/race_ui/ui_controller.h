#pragma once
// UIController: the in-race user interface of a level. It holds the scene references of every
// panel, prompt, gauge and label that the race director and its companions switch (reached
// through UIController::UC), and handles the in-race buttons and the end of a level: pause and
// resume, restart, next level, back to the menu, the level-complete and level-failed panels
// with the progress they unlock, and the analytics events of each. It also swaps the panel
// artwork for the chosen language.

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

class GameManager;

class UIController final : public engine::Component {
public:
    static constexpr std::string_view class_name = "UIController";
    static void describe(engine::ClassBuilder<UIController>& c);

    static inline engine::Ref<UIController> UC;  // set when the controller is created

    using Object = engine::Ref<engine::GameObject>;

    // Button handlers.
    void Pause_Btn();    // pause panel at once; the pause event follows one frame later
    void Btn_Resume();   // racing again one frame later
    void Btn_Restart();  // clears the race blackboard; the same scene 3 scaled seconds later
    void LoadNextLevel();  // the menu on car selection after 5 real seconds; from the tutorial, its start page
    void GoToMainMenu();
    void Btn_LevelStart();
    void Btn_Start_Input();
    void Btn_GearUp();
    void Btn_GearDown();
    void Btn_Accelerate_Down(Object Btn);  // press: throttle on, the button shrinks to 0.8
    void Btn_Accelerate_Up(Object Btn);    // release: throttle off, the button back to 1
    // Scene bindings cannot carry object references: a button's press and release bindings
    // name it by its path from a root ("Canvas/InGame/Btn_Accelerate") instead.
    void Btn_Accelerate_Down_At(const std::string& path);
    void Btn_Accelerate_Up_At(const std::string& path);
    void RemoveFoucus(Object Obj);

    // Called by the race director.
    void LevelComplete();  // records the progress and shows the level-complete panel
    void LevelFail();      // stops the race clock and shows the level-failed panel
    // Shows an end panel (the finish banner's, or the director's at 7 s). The level-complete
    // panel records the level's completion first, once, in one store transaction with what the
    // panel itself saves (the best time): its buttons can leave the level at once.
    void show_end_panel(const Object& panel);
    // The restricted-area prompt, up until 2 scaled seconds after the last call.
    void Restrict_();
    void SelectedLanguage();  // the artwork of myUI_images for MainMenuController::language_id

    // Timed routines.
    engine::Routine PauseAd();
    engine::Routine Co_Resume();
    engine::Routine _WaitRestart();
    engine::Routine Loading();
    engine::Routine GameFinishLoading();
    engine::Routine _Wait();
    engine::Routine LevelCompleteAd();
    engine::Routine LevelFailedAd();

    // The analytics label of the running level: "Level" and the active scene's build index
    // (its position in the scene list, not its name; -1 in a world without a scene manager).
    std::string level_label() const;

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

protected:
    void on_create() override;

private:
    void check_scene() const;
    void send_event(std::string_view action) const;
    void load_scene(const std::string& name);
    void toggle_fade();
    engine::GameObject* button_at(const std::string& path, std::string_view handler) const;
    GameManager* director(std::string_view operation) const;

    bool completion_recorded_ = false;
};

}  // namespace game
