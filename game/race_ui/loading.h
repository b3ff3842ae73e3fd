#pragma once
// loading: the menu scene's entry screen. Every load of the menu passes through it: the first
// visit of a run shows the disclaimer (2 s, a fade, 2 s) before the main menu; later visits fade
// to the main menu in 1 s, the menu items entering one after another; after a race's
// next-level button (MainMenuController::DirectLS) it opens the showroom at once. Every opening
// after a race asks the rate-us popup whether to show itself.

#include "engine/core/component.h"
#include "engine/core/routine.h"

namespace game {

class MainMenuController;

class loading : public engine::Component {
public:
    static constexpr std::string_view class_name = "loading";
    static void describe(engine::ClassBuilder<loading>& c);

    void DirectLS();  // straight to the showroom
    engine::Routine st();

    engine::Ref<engine::GameObject> Mainmenu;    // carries the MainMenuController and LanguageManager
    engine::Ref<engine::GameObject> fadePanel;   // a PlayUIAnim; each play toggles the fade
    engine::Ref<engine::GameObject> disclaimer;  // with a child "Text"

protected:
    void on_start() override;

private:
    void play_fade();
    void ask_rate_us();
    void show_backdrop(bool shown);
    MainMenuController* menu_controller() const;
};

}  // namespace game
