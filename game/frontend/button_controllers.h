#pragma once
// ButtonControllers: a second menu controller over its own screens, with a rate-us pop-up.
// No script refers to it; a scene that carries it binds its methods to buttons. It keeps the
// menu's fade discipline on FadeObject (odd toggles cover, even ones uncover).

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "sdk/tween/panel_tween.h"

#include <string>

namespace game {

class ButtonControllers : public engine::Component {
public:
    static constexpr std::string_view class_name = "ButtonControllers";
    static void describe(engine::ClassBuilder<ButtonControllers>& c);

    using Object = engine::Ref<engine::GameObject>;

    // The scene loaded instead of the showroom until the tutorial has been finished.
    static constexpr std::string_view first_race_scene = "Scene 0 (Day City I)";

    void MainMenu_To_CarSelection();
    void CarSelectPanel_To_MainMenu();
    void CarSelectPanel_To_TrackSelection();
    void TrackSelection_To_CarSelectPanel();
    void TrackSelection_To_GamePlay(int levelIndex);  // the scene at build index levelIndex, 6 s later
    void Policy_Btn();
    void Moregames();
    void Rateus();
    void Rate_Pop_Checker();  // at the third level start, the rate pop-up unless declined or rated
    void RatePanel_Close();
    void RatePanel_NotNow();  // no pop-up again in this process
    void _RatePanelRate();

    engine::Routine Co_MainMenu_To_CarSelection();
    engine::Routine Co_CarSelectPanel_To_MainMenu();
    engine::Routine Co_CarSelectPanel_To_TrackSelection();
    engine::Routine Co_TrackSelection_To_CarSelectPanel();
    engine::Routine Co_TrackSelection_To_GamePlay(int levelIndex);
    engine::Routine _RatePanelClose();

    Object Loading_1, Loading_2, Loading_3;
    Object MainMenuPanel, TrackSelectPanel, CarSelectPanel, Cars;
    Object RatePanel, RatePopUp;  // RatePopUp carries a PanelTween
    engine::Ref<sdk::PanelTween> MenuButtons;
    Object FadeObject;            // carries the PanelTween that fades the screen
    // Pages: PrivacyPolicy and Store_Link are addresses, Rate_Link the game's store identifier,
    // appended to the deployment's rate page up to its "id=". Empty ones come from the deployment.
    std::string PrivacyPolicy, Store_Link, Rate_Link;

    // The rate page: the deployment's store details address up to and including "id=", then
    // Rate_Link. Empty (with a log line) when either part is missing or Rate_Link is no store id.
    std::string rate_page() const;

protected:
    void on_create() override;

private:
    void fade();
};

}  // namespace game
