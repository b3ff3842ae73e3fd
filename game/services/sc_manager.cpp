/*
 * Keeps one rate-us popup and decides on each RateUsPanelEvent call whether to open it or only
 * count the call. Both buttons lead through close_and_wait, which locks them, toggles the panel
 * shut and starts a routine that ends in closed(), where the popup is hidden and the buttons are
 * unlocked. The preferences hold the lasting state, and the members are copies reloaded at every
 * event.
 */
#include "game/services/sc_manager.h"

#include "engine/core/singleton.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/prefs/pref_store.h"
#include "game/deployment.h"
#include "game/frontend/main_menu_controller.h"
#include "game/frontend/menu_support.h"
#include "game/fx/null_safe.h"
#include "game/progress/pref_keys.h"
#include "game/services/prompt_language.h"
#include "sdk/tween/panel_tween.h"

namespace game {

void SC_Manager::describe(engine::ClassBuilder<SC_Manager>& c) {
    c.static_field("SC_Instance", &SC_Instance)
        .static_field("ShowRateUs", &ShowRateUs)
        .field("RPU_Root", &SC_Manager::RPU_Root).required()
        .field("RPU_Panel", &SC_Manager::RPU_Panel).required()
        .field("RPU_RateButton", &SC_Manager::RPU_RateButton).required()
        .field("RPU_NotNowButton", &SC_Manager::RPU_NotNowButton).required()
        .field("LevelsUnlocked", &SC_Manager::LevelsUnlocked)
        .field("RPU_LevelsPlayed", &SC_Manager::RPU_LevelsPlayed)
        .field("myUI_images", &SC_Manager::myUI_images)
        .method("RateUsPanelEvent", &SC_Manager::RateUsPanelEvent)
        .method("RPU_RateUS", &SC_Manager::RPU_RateUS)
        .method("RPU_NotNow", &SC_Manager::RPU_NotNow)
        .method("Rate", &SC_Manager::Rate)
        .routine("RPU_NotNowWait", &SC_Manager::RPU_NotNowWait)
        .routine("RPU_RateUsWait", &SC_Manager::RPU_RateUsWait);
}

void SC_Manager::on_create() {
    // A copy that loses the claim leaves before it touches the shared ShowRateUs.
    if (!engine::claim_singleton(*this, SC_Instance)) return;
    read_prefs();
}

void SC_Manager::read_prefs() {
    const engine::PrefStore* prefs = world().prefs();
    // Without a store the current values stay, so the counting still works in memory.
    if (!prefs) return;
    ShowRateUs = prefs->get_bool(keys::isShowRateUs, true);
    LevelsUnlocked = prefs->get_int(keys::LevelsUnlocked, 1);
    RPU_LevelsPlayed = prefs->get_int(keys::PlayedLevelsCount, 0);
}

void SC_Manager::RateUsPanelEvent() {
    read_prefs();
    if (!ShowRateUs) return;
    // Opens on every call in this state and leaves the play count as it is.
    if (LevelsUnlocked == 2) {
        open();
        return;
    }
    engine::PrefStore* prefs = world().prefs();
    // From 0, three calls store 1, 2 and 3 without opening; the fourth finds 3, resets the count
    // to 0 and opens the popup.
    if (RPU_LevelsPlayed < 3) {
        RPU_LevelsPlayed += 1;
        if (prefs) prefs->set_int(keys::PlayedLevelsCount, RPU_LevelsPlayed);
        return;
    }
    RPU_LevelsPlayed = 0;
    if (prefs) prefs->set_int(keys::PlayedLevelsCount, 0);
    open();
}

// Asked again while it shows, the popup stays open (a second toggle would close it unanswered).
void SC_Manager::open() {
    const auto* tween = RPU_Panel ? RPU_Panel->get_component<sdk::PanelTween>() : nullptr;
    if (showing(RPU_Root) && tween && tween->is_open()) return;
    show_in_menu_language(myUI_images);
    set_active(RPU_Root, true);
    menu::toggle_tween(RPU_Panel, *this, "RPU_Panel");
}

void SC_Manager::RPU_NotNow() { close_and_wait("RPU_NotNowWait"); }

void SC_Manager::RPU_RateUS() {
    close_and_wait("RPU_RateUsWait");
    open_rate_page();
}

void SC_Manager::Rate() {}

void SC_Manager::close_and_wait(std::string_view routine) {
    // Both buttons stay locked until closed(), because another press during the wait would toggle
    // the panel open again and start a second routine.
    menu::set_interactable(RPU_RateButton, false);
    menu::set_interactable(RPU_NotNowButton, false);
    menu::toggle_tween(RPU_Panel, *this, "RPU_Panel");
    start_routine(routine);
}

// The popup may close while the game is paused: the wait is on the real clock.
engine::Routine SC_Manager::RPU_NotNowWait() {
    co_await engine::wait_real_seconds(1);
    closed();
}

engine::Routine SC_Manager::RPU_RateUsWait() {
    ShowRateUs = false;
    // The static copy alone would not last, as read_prefs overwrites it at the next event. Storing
    // before the wait keeps the choice even if the routine never gets to finish.
    if (engine::PrefStore* prefs = world().prefs()) prefs->set_bool(keys::isShowRateUs, false);
    co_await engine::wait_real_seconds(1);
    closed();
}

void SC_Manager::closed() {
    // The root goes only after the wait, which leaves the panel a second to play its closing
    // tween.
    set_active(RPU_Root, false);
    menu::set_interactable(RPU_RateButton, true);
    menu::set_interactable(RPU_NotNowButton, true);
}

// The menu's own rate operation also reports the press; without the menu (the popup shown
// elsewhere) the player still reaches the page.
void SC_Manager::open_rate_page() {
    if (MainMenuController::MMC) {
        MainMenuController::MMC->Rate();
        return;
    }
    const auto* deployment = world().service<Deployment>();
    menu::open_page(*this, deployment ? deployment->rate_page : std::string(), "rate");
}

}  // namespace game
