#pragma once
// MainMenuController: the menu scene's screen flow, and the menu choices that outlive it.
// Every screen change is a timed routine of faded steps (the fade is the UI tween helper's
// toggle on FadePanel: odd toggles cover the screen, even ones uncover it); the menu's ads are
// shown at fixed points of those routines, and its buttons report to analytics.

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"

#include <string>
#include <string_view>
#include <vector>

namespace game {

class New_LeaderBoard;
class SliderMenu;

class MainMenuController final : public engine::Component {
public:
    static constexpr std::string_view class_name = "MainMenuController";
    static void describe(engine::ClassBuilder<MainMenuController>& c);

    using Object = engine::Ref<engine::GameObject>;

    static inline engine::Ref<MainMenuController> MMC;  // set each time a controller is activated
    static inline int language_id = 0;          // 0 English, 1 Arabic; for the process only
    static inline bool DirectLS = false;        // one-shot: the next menu load opens car selection
    static inline bool isSecondLoad = false;    // the long start-up sequence has played
    static inline std::string opponentName;     // display name of the chosen rival
    static inline int currentLevel = 0;         // level last started from rival selection

    // Entry and ads.
    void Start_MainMenu();   // 1024 x 576 full screen; copies "LevelsUnlocked"
    void CallMainMenuAd();   // the main-menu banner one frame later
    // Screen changes (buttons; the showroom calls CarSelectPanel_To_TrackSelection).
    void MainMenu_To_CarSelection();
    void CarSelectPanel_To_MainMenu();
    void CarSelectPanel_To_TrackSelection();
    void TrackSelection_To_CarSelectPanel();
    void TrackSelection_To_GamePlay(int levelIndex);  // the level scene named by the number, 5 s later
    void Tutorial();                  // the scene "10", whatever is unlocked
    void ExitFromMain();              // hands over to the scene's exit prompt
    void Rate();
    void More();
    void PrivacyPolicy();
    void OpenTHisLevelForecefully();  // build index openThisLEvel, at once
    // Language.
    void get_Language_Id(int value);  // settings button: the menu in that language 0.111 s later
    void SelectedLanguage();          // myUI_images from the sprite list of language_id
    // Each of MMItems plays its PlayUIAnim after the item's own delay.
    void play_items();

    // Timed routines (started by name).
    engine::Routine MainMenuAd();
    engine::Routine Co_MainMenu_To_CarSelection();
    engine::Routine Co_CarSelectPanel_To_MainMenu();
    engine::Routine Co_CarSelectPanel_To_TrackSelection();
    engine::Routine Co_TrackSelection_To_CarSelectPanel();
    engine::Routine Co_TrackSelection_To_GamePlay(int LevelIndex);
    engine::Routine loading2Ad();
    engine::Routine language_Selected();

    // Scene fields, in declared order. Held for the scene, not read by the operations:
    // leaderBoards, Sm, Button_Sound, LSPanel, unlockPanel, allLevels, NG_Splash, RatePanel, RatePopUp.
    engine::Ref<New_LeaderBoard> leaderBoards;
    engine::Ref<SliderMenu> Sm;
    int LevelsUnlocked = 0;
    std::string Button_Sound;  // a sound clip name
    std::vector<Object> MMItems;  // each with a PlayUIAnim whose delay staggers it
    Object MMPanel;
    std::vector<std::string> Arabic_images, English_images;  // sprite names, by the index of myUI_images
    Object settingPanel;
    std::vector<engine::Ref<engine::Image>> myUI_images;
    Object LSPanel, unlockPanel;
    Object FadePanel;  // carries the PanelTween that fades the screen
    std::vector<Object> allLevels;
    Object loading;    // the overlay in the middle of a screen change
    Object NG_Splash;
    Object RivalSelection, CarSelectPanel, CarsSelectionEnvironment, RivalsEnvironment, mainCamera;
    // Page addresses; filled from the deployment's settings when the scene leaves them empty.
    std::string Privacy_Link, Store_Link, Rate_Link;
    Object RatePanel, RatePopUp;
    int openThisLEvel = 0;

protected:
    void on_create() override;
    void on_activate() override;

private:
    void toggle_fade();
    void show_interstitial(int placement) const;
    void send_event(std::string_view category, std::string_view label) const;
    void open_page(const std::string& url, std::string_view what) const;
    void load_in_background(const std::string& scene);
};

}  // namespace game
