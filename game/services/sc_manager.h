#pragma once
// SC_Manager: the rate-us popup, one for the whole process. It asks the player from time to
// time to rate the game (every call while exactly two levels are open, otherwise every fourth
// call) and stops asking for good once the player chose to rate. The menu entry screen asks it
// each time the menu opens after a race. Its object survives scene loads; a later copy destroys
// its own object.

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"

#include <string_view>
#include <vector>

namespace game {

class SC_Manager final : public engine::Component {
public:
    static constexpr std::string_view class_name = "SC_Manager";
    static void describe(engine::ClassBuilder<SC_Manager>& c);

    using Object = engine::Ref<engine::GameObject>;

    static inline engine::Ref<SC_Manager> SC_Instance;
    static inline bool ShowRateUs = true;  // copy of "isShowRateUs"

    // Opens the popup now or counts the occasion ("PlayedLevelsCount").
    void RateUsPanelEvent();
    // The rate button: closes the popup, never asks again, and opens the rate page (the menu's
    // rate operation when the menu is there, otherwise the deployment's page).
    void RPU_RateUS();
    void RPU_NotNow();  // closes the popup
    void Rate();        // does nothing

    // Both close the popup after 1 s of real time and give the buttons back.
    engine::Routine RPU_NotNowWait();
    engine::Routine RPU_RateUsWait();

    Object RPU_Root;   // background and window
    Object RPU_Panel;  // the window; carries the PanelTween that opens and closes it
    Object RPU_RateButton, RPU_NotNowButton;
    int LevelsUnlocked = 1;    // copy of "LevelsUnlocked"
    int RPU_LevelsPlayed = 0;  // copy of "PlayedLevelsCount"
    // Pictures with words: shown in the menu's language each time the popup opens.
    std::vector<engine::Ref<engine::Image>> myUI_images;

protected:
    void on_create() override;

private:
    void read_prefs();
    void open();
    void close_and_wait(std::string_view routine);
    void closed();
    void open_rate_page();
};

}  // namespace game
