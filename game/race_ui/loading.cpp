/*
 * Brings the menu scene up by one of three routes, chosen in on_start and st from two static flags
 * of MainMenuController that outlive a scene load. DirectLS opens the car selection at once, while
 * st runs either the long first visit or the short return and then switches this object off. The
 * routes share play_fade, and because each play toggles the panel, the number of plays on a route
 * decides how the fade ends.
 */
#include "game/race_ui/loading.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/ui/image.h"
#include "game/frontend/language_manager.h"
#include "game/frontend/main_menu_controller.h"
#include "game/frontend/menu_support.h"
#include "game/fx/null_safe.h"
#include "game/fx/anim_adapters.h"
#include "game/services/ads_manager.h"
#include "game/services/sc_manager.h"

namespace game {


void loading::describe(engine::ClassBuilder<loading>& c) {
    c.field("Mainmenu", &loading::Mainmenu).required()
        .field("fadePanel", &loading::fadePanel).required()
        .field("disclaimer", &loading::disclaimer).required()
        .method("DirectLS", &loading::DirectLS)
        .routine("st", &loading::st);
}

void loading::on_start() {
    // A race can be left from its pause panel with the scale still 0, and the scaled waits in st
    // would then not run out.
    world().time().scale = 1;
    world().screen().sleep_timeout = -1;
    world().screen().width = 1024;
    world().screen().height = 576;
    world().screen().fullscreen = true;
    // UIController::Loading sets this flag just before it loads the menu scene.
    if (MainMenuController::DirectLS)
        DirectLS();
    else
        start_routine("st");
    // This play counts towards the route's total: DirectLS ends after one toggle and both branches
    // of st after three, so the fade finishes in the same state on every route.
    play_fade();
}

void loading::DirectLS() {
    set_active(disclaimer, false);
    show_backdrop(false);
    MainMenuController* controller = menu_controller();
    if (controller) {
        controller->Start_MainMenu();
        set_active(controller->CarSelectPanel, true);
        set_active(controller->CarsSelectionEnvironment, true);
        set_active(controller->MMPanel, false);
    }
    if (auto* language = Mainmenu->get_component<LanguageManager>()) {
        set_active(language->LanguagePanel, false);
        language->set_enabled(false);
    }
    if (AdsManager::Instance) AdsManager::Instance->SHOW_BANNER(int(AdPlacement::MainMenu));
    // The flag is static, so it is cleared here; otherwise the next menu load would open the car
    // selection again.
    MainMenuController::DirectLS = false;
    ask_rate_us();
}

engine::Routine loading::st() {
    if (!MainMenuController::isSecondLoad) {
        engine::log::info("In the panel Main");
        co_await engine::wait_seconds(2);
        play_fade();
        set_active(disclaimer, false);
        co_await engine::wait_seconds(2);
        MainMenuController* controller = menu_controller();
        if (controller) set_active(controller->MMPanel, true);
        Mainmenu->set_active(true);
        // Later loads take the short branch until UIController::GameFinishLoading clears the flag
        // after the last level.
        MainMenuController::isSecondLoad = true;
        if (controller) {
            controller->Start_MainMenu();
            controller->CallMainMenuAd();
        }
        play_fade();
    } else {
        // The zero wait puts the rest off to a later frame, after on_start has played its own
        // fade.
        co_await engine::wait_seconds(0);
        // The disclaimer's backdrop stays for the fade, without its words.
        if (engine::GameObject* words = disclaimer->find_child("Text")) words->set_active(false);
        play_fade();
        co_await engine::wait_seconds(1);
        set_active(disclaimer, false);
        show_backdrop(false);
        play_fade();
        MainMenuController* controller = menu_controller();
        if (controller) set_active(controller->MMPanel, true);
        Mainmenu->set_active(true);
        if (controller) {
            controller->Start_MainMenu();
            controller->CallMainMenuAd();
            controller->play_items();  // the items enter one after another
        }
        ask_rate_us();
    }
    // Comes last because it switches off the object this routine runs on.
    game_object().set_active(false);
}

// The menu opening again after a race (the showroom from the next-level button, the main menu
// from the back button) is when the game may ask for a rating; never on the way in.
void loading::ask_rate_us() {
    if (SC_Manager::SC_Instance) SC_Manager::SC_Instance->RateUsPanelEvent();
}

// A missing PlayUIAnim is only logged, so the menu still opens without its fade.
void loading::play_fade() {
    if (auto* anim = fadePanel->get_component<PlayUIAnim>())
        anim->PlayAnim();
    else
        engine::log::error("loading on '{}': fadePanel has no PlayUIAnim", engine::path_of(game_object()));
}

void loading::show_backdrop(bool shown) {
    if (auto* image = get_component<engine::Image>()) image->set_enabled(shown);
}

// The live controller, or the one the main-menu root carries.
MainMenuController* loading::menu_controller() const {
    // MMC can still be empty here, so the component on Mainmenu serves as the fallback; callers
    // must test for null, since both lookups can fail.
    MainMenuController* controller = MainMenuController::MMC.get();
    if (!controller) controller = Mainmenu->get_component<MainMenuController>();
    if (!controller)
        engine::log::error("loading on '{}': no MainMenuController on Mainmenu", engine::path_of(game_object()));
    return controller;
}

}  // namespace game
