/*
 * Moves between menu screens with timed routines: a button method starts its routine by name, and
 * the routine covers the screen, swaps panels unseen and uncovers it again. Race starts add to a
 * static counter, which `Rate_Pop_Checker` reads when the car screen opens after the main menu.
 * The pop-up's answers go to the preferences or to a static flag, and both keep it from opening
 * again. Web pages are opened from links filled in at creation, except the rate page, which is put
 * together on demand.
 */
#include "game/frontend/button_controllers.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/prefs/pref_store.h"
#include "game/deployment.h"
#include "game/frontend/menu_support.h"
#include "game/progress/pref_keys.h"
#include "game/race/game_manager.h"

#include <algorithm>
#include <cctype>

namespace game {

using menu::set_active;

// The routine names registered here are the strings passed to `start_routine`, so a rename has to
// change both.
void ButtonControllers::describe(engine::ClassBuilder<ButtonControllers>& c) {
    c.field("Loading_1", &ButtonControllers::Loading_1).required()
        .field("Loading_2", &ButtonControllers::Loading_2).required()
        .field("Loading_3", &ButtonControllers::Loading_3)
        .field("MainMenuPanel", &ButtonControllers::MainMenuPanel).required()
        .field("TrackSelectPanel", &ButtonControllers::TrackSelectPanel).required()
        .field("CarSelectPanel", &ButtonControllers::CarSelectPanel).required()
        .field("Cars", &ButtonControllers::Cars).required()
        .field("RatePanel", &ButtonControllers::RatePanel).required()
        .field("RatePopUp", &ButtonControllers::RatePopUp).required()
        .field("MenuButtons", &ButtonControllers::MenuButtons).required()
        .field("FadeObject", &ButtonControllers::FadeObject).required()
        .field("PrivacyPolicy", &ButtonControllers::PrivacyPolicy)
        .field("Store_Link", &ButtonControllers::Store_Link)
        .field("Rate_Link", &ButtonControllers::Rate_Link)
        .method("MainMenu_To_CarSelection", &ButtonControllers::MainMenu_To_CarSelection)
        .method("CarSelectPanel_To_MainMenu", &ButtonControllers::CarSelectPanel_To_MainMenu)
        .method("CarSelectPanel_To_TrackSelection", &ButtonControllers::CarSelectPanel_To_TrackSelection)
        .method("TrackSelection_To_CarSelectPanel", &ButtonControllers::TrackSelection_To_CarSelectPanel)
        .method("TrackSelection_To_GamePlay", &ButtonControllers::TrackSelection_To_GamePlay)
        .method("Policy_Btn", &ButtonControllers::Policy_Btn)
        .method("Moregames", &ButtonControllers::Moregames)
        .method("Rateus", &ButtonControllers::Rateus)
        .method("Rate_Pop_Checker", &ButtonControllers::Rate_Pop_Checker)
        .method("RatePanel_Close", &ButtonControllers::RatePanel_Close)
        .method("RatePanel_NotNow", &ButtonControllers::RatePanel_NotNow)
        .method("_RatePanelRate", &ButtonControllers::_RatePanelRate)
        .routine("Co_MainMenu_To_CarSelection", &ButtonControllers::Co_MainMenu_To_CarSelection)
        .routine("Co_CarSelectPanel_To_MainMenu", &ButtonControllers::Co_CarSelectPanel_To_MainMenu)
        .routine("Co_CarSelectPanel_To_TrackSelection", &ButtonControllers::Co_CarSelectPanel_To_TrackSelection)
        .routine("Co_TrackSelection_To_CarSelectPanel", &ButtonControllers::Co_TrackSelection_To_CarSelectPanel)
        .routine("Co_TrackSelection_To_GamePlay", &ButtonControllers::Co_TrackSelection_To_GamePlay)
        .routine("_RatePanelClose", &ButtonControllers::_RatePanelClose);
}

void ButtonControllers::on_create() {
    // Only empty links are filled, so an address set in the scene wins. `Rate_Link` has no
    // fallback here; `rate_page` needs it from the scene.
    if (const auto* deployment = world().service<Deployment>()) {
        if (PrivacyPolicy.empty()) PrivacyPolicy = deployment->privacy_page;
        if (Store_Link.empty()) Store_Link = deployment->developer_page;
    }
}

// ---- Screen changes -------------------------------------------------------------------------

void ButtonControllers::MainMenu_To_CarSelection() { start_routine("Co_MainMenu_To_CarSelection"); }
void ButtonControllers::CarSelectPanel_To_MainMenu() { start_routine("Co_CarSelectPanel_To_MainMenu"); }
void ButtonControllers::CarSelectPanel_To_TrackSelection() { start_routine("Co_CarSelectPanel_To_TrackSelection"); }
void ButtonControllers::TrackSelection_To_CarSelectPanel() { start_routine("Co_TrackSelection_To_CarSelectPanel"); }

void ButtonControllers::TrackSelection_To_GamePlay(int levelIndex) {
    // Counted at the press, before the routine's six seconds of waiting. The counter is static, so
    // it outlives the scene change that follows.
    GameManager::RatePopUpCounter += 1;
    start_routine("Co_TrackSelection_To_GamePlay", engine::Value(std::int64_t(levelIndex)));
}

// Until the tutorial has been finished, the play button leads into the first race instead.
engine::Routine ButtonControllers::Co_MainMenu_To_CarSelection() {
    // Paired with the toggle at the end of `Co_CarSelectPanel_To_MainMenu`, so the buttons are
    // back in their first state when the main menu returns.
    if (MenuButtons) MenuButtons->toggle();
    co_await engine::wait_seconds(1);
    fade();  // cover
    co_await engine::wait_seconds(1);
    // Panels change only after the second given to the cover, so the swap is not seen.
    set_active(MainMenuPanel, false);
    set_active(Loading_1, true);
    fade();  // uncover
    // A fixed showing time for the loading panel; it does not wait for any work to finish.
    co_await engine::wait_seconds(5);
    const engine::PrefStore* prefs = world().prefs();
    // A missing preference store reads the same as an unfinished tutorial and leads to the first
    // race.
    if (prefs && prefs->get_int(keys::Tutorial_, 0) != 0) {
        fade();  // cover
        co_await engine::wait_seconds(1);
        set_active(Loading_1, false);
        set_active(CarSelectPanel, true);
        // Called while the screen is still covered, so a rate panel opened here appears together
        // with the car screen.
        Rate_Pop_Checker();
        set_active(Cars, true);
        fade();  // uncover
    } else {
        // This path bypasses `TrackSelection_To_GamePlay`, so it has to count its race start
        // itself.
        GameManager::RatePopUpCounter += 1;
        menu::load_scene(*this, std::string(first_race_scene));
    }
}

engine::Routine ButtonControllers::Co_CarSelectPanel_To_MainMenu() {
    fade();  // cover
    co_await engine::wait_seconds(1);
    set_active(MainMenuPanel, true);
    set_active(CarSelectPanel, false);
    set_active(Cars, false);
    fade();  // uncover
    // Lets the uncovering run for a second before the buttons are toggled.
    co_await engine::wait_seconds(1);
    if (MenuButtons) MenuButtons->toggle();
}

// Takes seven seconds: one to cover, five on the loading panel and one to cover again. The four
// fades leave the screen uncovered.
engine::Routine ButtonControllers::Co_CarSelectPanel_To_TrackSelection() {
    fade();  // cover
    co_await engine::wait_seconds(1);
    set_active(CarSelectPanel, false);
    set_active(Cars, false);
    set_active(Loading_2, true);
    fade();  // uncover
    co_await engine::wait_seconds(5);
    fade();  // cover
    co_await engine::wait_seconds(1);
    set_active(Loading_2, false);
    set_active(TrackSelectPanel, true);
    fade();  // uncover
}

engine::Routine ButtonControllers::Co_TrackSelection_To_CarSelectPanel() {
    fade();  // cover
    co_await engine::wait_seconds(1);
    set_active(CarSelectPanel, true);
    set_active(Cars, true);
    set_active(TrackSelectPanel, false);
    fade();  // uncover
}

engine::Routine ButtonControllers::Co_TrackSelection_To_GamePlay(int levelIndex) {
    // One number is both the rival and the scene: levelIndex 3 sets `Enemy_Index` to 3 and loads
    // build index 3, so the two orders must match.
    GameManager::Enemy_Index = levelIndex;
    fade();  // cover
    co_await engine::wait_seconds(1);
    set_active(TrackSelectPanel, false);
    set_active(Loading_2, true);
    fade();  // uncover
    co_await engine::wait_seconds(5);
    menu::load_scene(*this, levelIndex);
}

// ---- Pages and the rate pop-up --------------------------------------------------------------

void ButtonControllers::Policy_Btn() { menu::open_page(*this, PrivacyPolicy, "privacy"); }

void ButtonControllers::Moregames() { menu::open_page(*this, Store_Link, "developer"); }

void ButtonControllers::Rateus() {
    // The press itself is recorded, before the page is opened, and that is enough to keep
    // `Rate_Pop_Checker` from showing the panel.
    if (engine::PrefStore* prefs = world().prefs()) prefs->set_int(keys::RateClicked, 1);
    menu::open_page(*this, rate_page(), "rate");
}

void ButtonControllers::Rate_Pop_Checker() {
    // The test is for exactly 3, so lower counts are left to grow. After the reset below, three
    // more race starts are needed. With `DontShowPop` set the method leaves before the reset, and
    // the counter simply runs on.
    if (GameManager::RatePopUpCounter != 3 || GameManager::DontShowPop) return;
    GameManager::RatePopUpCounter = 0;
    const engine::PrefStore* prefs = world().prefs();
    // Tested after the reset, so a player who has already rated also begins a new count. Without a
    // preference store the pop-up is shown.
    if (prefs && prefs->get_int(keys::RateClicked, 0) == 1) return;
    set_active(RatePanel, true);
    menu::toggle_tween(RatePopUp, *this, "RatePopUp");
}

void ButtonControllers::RatePanel_Close() { start_routine("_RatePanelClose"); }

void ButtonControllers::RatePanel_NotNow() {
    GameManager::DontShowPop = true;
    start_routine("_RatePanelClose");
}

void ButtonControllers::_RatePanelRate() {
    if (engine::PrefStore* prefs = world().prefs()) prefs->set_int(keys::RateClicked, 1);
    // Supplies the pop-up's closing toggle, which keeps it in step for the next opening; the panel
    // is hidden at once below instead of after the routine's delay.
    start_routine("_RatePanelClose");
    set_active(RatePanel, false);
    menu::open_page(*this, rate_page(), "rate");
}

engine::Routine ButtonControllers::_RatePanelClose() {
    menu::toggle_tween(RatePopUp, *this, "RatePopUp");
    // Keeps the panel active while the pop-up's tween runs; hiding it at once would cut that
    // short.
    co_await engine::wait_seconds(0.75f);
    set_active(RatePanel, false);
}

// The query key is "id" itself (not "aid"). The store identifier is appended to an address, so it may hold only what a package name holds.
std::string ButtonControllers::rate_page() const {
    const auto* deployment = world().service<Deployment>();
    const std::string base = deployment ? deployment->rate_page : std::string();
    // Both patterns are four characters long, which the `id + 4` at the end relies on. The second
    // one finds an id that is not the first parameter.
    std::size_t id = base.find("?id=");
    if (id == std::string::npos) id = base.find("&id=");
    // The empty test is needed because `all_of` is true for an empty range. The lambda takes
    // `unsigned char` because `isalnum` is undefined for negative values.
    const bool is_store_id = !Rate_Link.empty() && std::all_of(Rate_Link.begin(), Rate_Link.end(), [](unsigned char ch) {
        return std::isalnum(ch) || ch == '.' || ch == '_';
    });
    if (id == std::string::npos || !is_store_id) {
        engine::log::error("ButtonControllers on '{}': no rate page (deployment page \"{}\", store id \"{}\")",
                           engine::path_of(game_object()), base, Rate_Link);
        return {};
    }
    // Cuts right after "id=", dropping an old identifier and any parameters behind it: for
    // "page?id=old&x=1" id is 4, the first 8 characters "page?id=" stay, and `Rate_Link` follows.
    return base.substr(0, id + 4) + Rate_Link;
}

// Flips the fade without knowing its state, so the cover and uncover notes in the routines hold
// only while each routine makes an even number of calls.
void ButtonControllers::fade() { menu::toggle_tween(FadeObject, *this, "FadeObject"); }

}  // namespace game
