/*
 * Drives the main menu: moves between its screens under a fade, shows ads, opens web pages and
 * swaps the interface images by language. A button method usually just starts a routine, which
 * covers the view, switches panels and environments while covered, and uncovers it again. The fade
 * is a toggle, so each routine relies on finding the view uncovered and toggles an even number of
 * times. Level, language and opponent choices are kept in statics, where other classes and the
 * next scene can reach them.
 */
#include "game/frontend/main_menu_controller.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/deployment.h"
#include "game/frontend/menu_support.h"
#include "game/frontend/new_leader_board.h"
#include "game/frontend/slider_menu.h"
#include "game/fx/anim_adapters.h"
#include "game/race/game_manager.h"
#include "game/services/ads_manager.h"

namespace game {

using menu::set_active;

// The routine names registered here are the strings passed to start_routine below, so a rename has
// to be made in both places.
void MainMenuController::describe(engine::ClassBuilder<MainMenuController>& c) {
    c.static_field("MMC", &MMC)
        .static_field("language_id", &language_id)
        .static_field("DirectLS", &DirectLS)
        .static_field("isSecondLoad", &isSecondLoad)
        .static_field("opponentName", &opponentName)
        .static_field("currentLevel", &currentLevel)
        .field("leaderBoards", &MainMenuController::leaderBoards)
        .field("Sm", &MainMenuController::Sm)
        .field("LevelsUnlocked", &MainMenuController::LevelsUnlocked)
        .field("Button_Sound", &MainMenuController::Button_Sound)
        .field("MMItems", &MainMenuController::MMItems)
        .field("MMPanel", &MainMenuController::MMPanel).required()
        .field("Arabic_images", &MainMenuController::Arabic_images)
        .field("English_images", &MainMenuController::English_images)
        .field("settingPanel", &MainMenuController::settingPanel).required()
        .field("myUI_images", &MainMenuController::myUI_images)
        .field("LSPanel", &MainMenuController::LSPanel)
        .field("unlockPanel", &MainMenuController::unlockPanel)
        .field("FadePanel", &MainMenuController::FadePanel).required()
        .field("allLevels", &MainMenuController::allLevels)
        .field("loading", &MainMenuController::loading).required()
        .field("NG_Splash", &MainMenuController::NG_Splash)
        .field("RivalSelection", &MainMenuController::RivalSelection).required()
        .field("CarSelectPanel", &MainMenuController::CarSelectPanel).required()
        .field("CarsSelectionEnvironment", &MainMenuController::CarsSelectionEnvironment).required()
        .field("RivalsEnvironment", &MainMenuController::RivalsEnvironment).required()
        .field("mainCamera", &MainMenuController::mainCamera).required()
        .field("Privacy_Link", &MainMenuController::Privacy_Link)
        .field("Store_Link", &MainMenuController::Store_Link)
        .field("Rate_Link", &MainMenuController::Rate_Link)
        .field("RatePanel", &MainMenuController::RatePanel)
        .field("RatePopUp", &MainMenuController::RatePopUp)
        .field("openThisLEvel", &MainMenuController::openThisLEvel)
        .method("Start_MainMenu", &MainMenuController::Start_MainMenu)
        .method("CallMainMenuAd", &MainMenuController::CallMainMenuAd)
        .method("MainMenu_To_CarSelection", &MainMenuController::MainMenu_To_CarSelection)
        .method("CarSelectPanel_To_MainMenu", &MainMenuController::CarSelectPanel_To_MainMenu)
        .method("CarSelectPanel_To_TrackSelection", &MainMenuController::CarSelectPanel_To_TrackSelection)
        .method("TrackSelection_To_CarSelectPanel", &MainMenuController::TrackSelection_To_CarSelectPanel)
        .method("TrackSelection_To_GamePlay", &MainMenuController::TrackSelection_To_GamePlay)
        .method("Tutorial", &MainMenuController::Tutorial)
        .method("ExitFromMain", &MainMenuController::ExitFromMain)
        .method("Rate", &MainMenuController::Rate)
        .method("More", &MainMenuController::More)
        .method("PrivacyPolicy", &MainMenuController::PrivacyPolicy)
        .method("OpenTHisLevelForecefully", &MainMenuController::OpenTHisLevelForecefully)
        .method("get_Language_Id", &MainMenuController::get_Language_Id)
        .method("SelectedLanguage", &MainMenuController::SelectedLanguage)
        .routine("MainMenuAd", &MainMenuController::MainMenuAd)
        .routine("Co_MainMenu_To_CarSelection", &MainMenuController::Co_MainMenu_To_CarSelection)
        .routine("Co_CarSelectPanel_To_MainMenu", &MainMenuController::Co_CarSelectPanel_To_MainMenu)
        .routine("Co_CarSelectPanel_To_TrackSelection", &MainMenuController::Co_CarSelectPanel_To_TrackSelection)
        .routine("Co_TrackSelection_To_CarSelectPanel", &MainMenuController::Co_TrackSelection_To_CarSelectPanel)
        .routine("Co_TrackSelection_To_GamePlay", &MainMenuController::Co_TrackSelection_To_GamePlay)
        .routine("loading2Ad", &MainMenuController::loading2Ad)
        .routine("language_Selected", &MainMenuController::language_Selected);
}

// A page address set in the scene stays; the deployment fills the others.
void MainMenuController::on_create() {
    const auto* deployment = world().service<Deployment>();
    if (!deployment) {
        engine::log::info("MainMenuController: no deployment settings; the page links stay as the scene set them");
        return;
    }
    // Only an empty link is filled, and each link is decided separately, so a scene may set one
    // page and take the other two from the deployment.
    if (Rate_Link.empty()) Rate_Link = deployment->rate_page;
    if (Store_Link.empty()) Store_Link = deployment->developer_page;
    if (Privacy_Link.empty()) Privacy_Link = deployment->privacy_page;
}

// The most recently activated controller becomes the shared one.
void MainMenuController::on_activate() { MMC = this; }

// ---- Entry and ads --------------------------------------------------------------------------

void MainMenuController::Start_MainMenu() {
    world().screen().width = 1024;
    world().screen().height = 576;
    world().screen().fullscreen = true;
    // Taken as a snapshot here; LevelsUnlocked does not follow later progress until this runs
    // again.
    LevelsUnlocked = menu::levels_unlocked(*this);
}

void MainMenuController::CallMainMenuAd() { start_routine("MainMenuAd"); }

engine::Routine MainMenuController::MainMenuAd() {
    // The banner request waits one frame after the call.
    co_await engine::next_frame();
    if (AdsManager::Instance) AdsManager::Instance->SHOW_BANNER(int(AdPlacement::MainMenu));
}

// ---- Screen changes -------------------------------------------------------------------------

void MainMenuController::MainMenu_To_CarSelection() {
    // Reported at the press, before the screen change has run; the other changes that report do so
    // at the end of their routine.
    send_event("MainMenuEvents", "Play");
    start_routine("Co_MainMenu_To_CarSelection");
}

void MainMenuController::CarSelectPanel_To_MainMenu() { start_routine("Co_CarSelectPanel_To_MainMenu"); }

void MainMenuController::CarSelectPanel_To_TrackSelection() { start_routine("Co_CarSelectPanel_To_TrackSelection"); }

void MainMenuController::TrackSelection_To_CarSelectPanel() { start_routine("Co_TrackSelection_To_CarSelectPanel"); }

void MainMenuController::TrackSelection_To_GamePlay(int levelIndex) {
    GameManager::RatePopUpCounter += 1;
    currentLevel = levelIndex;
    // The level travels to the routine as its argument, widened to 64 bits for the engine's value
    // type.
    start_routine("Co_TrackSelection_To_GamePlay", engine::Value(std::int64_t(levelIndex)));
}

// Runs for seven seconds in all: one for the item animations, one to cover, four on the loading
// screen, one to cover again. The waits after a cover give the fade time to close before panels
// switch.
engine::Routine MainMenuController::Co_MainMenu_To_CarSelection() {
    play_items();
    co_await engine::wait_seconds(1);
    toggle_fade();  // cover
    co_await engine::wait_seconds(1);
    set_active(MMPanel, false);
    set_active(loading, true);
    toggle_fade();  // uncover
    co_await engine::wait_seconds(2);
    // Placed in the middle of the four-second loading stay, so the ad is requested while the
    // loading screen is up and two seconds remain before the next cover.
    show_interstitial(int(AdPlacement::MidScene1));
    co_await engine::wait_seconds(2);
    toggle_fade();  // cover
    co_await engine::wait_seconds(1);
    set_active(loading, false);
    set_active(CarSelectPanel, true);
    set_active(CarsSelectionEnvironment, true);
    toggle_fade();  // uncover
}

// A single cover and uncover with no loading screen or ad, since the menu panel is in the same
// scene.
engine::Routine MainMenuController::Co_CarSelectPanel_To_MainMenu() {
    toggle_fade();  // cover
    co_await engine::wait_seconds(1);
    set_active(MMPanel, true);
    set_active(CarSelectPanel, false);
    set_active(CarsSelectionEnvironment, false);
    toggle_fade();  // uncover
    co_await engine::wait_seconds(1);
    // Started a second after the uncover, so the item animations play in view and not behind the
    // fade.
    play_items();
    send_event("LevelDesignEvents", "Back_CarSelection");
}

// Same pattern as the way in from the main menu, with a shorter loading stay of two seconds and
// the ad requested while the view is still covered.
engine::Routine MainMenuController::Co_CarSelectPanel_To_TrackSelection() {
    toggle_fade();  // cover
    co_await engine::wait_seconds(1);
    set_active(CarSelectPanel, false);
    set_active(CarsSelectionEnvironment, false);
    set_active(loading, true);
    show_interstitial(int(AdPlacement::SelectionScene));
    toggle_fade();  // uncover
    co_await engine::wait_seconds(2);
    toggle_fade();  // cover
    co_await engine::wait_seconds(1);
    set_active(loading, false);
    set_active(RivalSelection, true);
    set_active(RivalsEnvironment, true);
    // The main camera is off while the rivals' environment is on; the way back to car selection
    // turns it on again. A new exit from this screen within the menu has to restore it too.
    set_active(mainCamera, false);
    toggle_fade();  // uncover
    send_event("LevelDesignEvents", "CarSelect");
}

// Undoes the panel, environment and camera changes of the way forward, all under one cover.
engine::Routine MainMenuController::Co_TrackSelection_To_CarSelectPanel() {
    toggle_fade();  // cover
    co_await engine::wait_seconds(1);
    set_active(CarSelectPanel, true);
    set_active(CarsSelectionEnvironment, true);
    set_active(RivalSelection, false);
    set_active(RivalsEnvironment, false);
    set_active(mainCamera, true);
    toggle_fade();  // uncover
    send_event("LevelDesignEvents", "Back_LevelSelection");
}

// The level number is also the opponent's index among the level's opponent cars.
engine::Routine MainMenuController::Co_TrackSelection_To_GamePlay(int LevelIndex) {
    // Set before the first wait, so the opponent is already chosen when the level scene loads.
    GameManager::Enemy_Index = LevelIndex;
    toggle_fade();  // cover
    co_await engine::wait_seconds(1);
    set_active(RivalSelection, false);
    set_active(loading, true);
    toggle_fade();  // uncover
    co_await engine::wait_seconds(2);
    // Runs as a routine of its own, so its one-frame wait adds nothing to the two seconds counted
    // here.
    start_routine("loading2Ad");
    co_await engine::wait_seconds(2);
    // Level scenes are named by their number: level 5 loads scene "5".
    load_in_background(std::to_string(LevelIndex));
}

engine::Routine MainMenuController::loading2Ad() {
    co_await engine::next_frame();
    show_interstitial(int(AdPlacement::Gameplay));
}

void MainMenuController::Tutorial() {
    GameManager::RatePopUpCounter += 1;
    // The tutorial is the scene named "10". It takes neither the fade nor an interstitial, and the
    // loading panel covers the background load.
    load_in_background("10");
    set_active(loading, true);
}

// The exit prompt is looked up by its class's description, so the menu needs no knowledge of it.
void MainMenuController::ExitFromMain() {
    // Each lookup passes a null on to the next, so one test covers a missing class, instance or
    // method. The order of that test matters: bind is reached only when prompt and method both
    // exist, and it fills call with the ready-made invocation.
    const engine::ClassInfo* info = world().registry().find("exit");
    engine::Component* prompt = info ? world().find_first(*info) : nullptr;
    const engine::MethodInfo* method = info ? info->method("Exit") : nullptr;
    std::function<void()> call;
    engine::ReadContext context;
    if (!prompt || !method || !method->bind(*prompt, engine::Value(), context, call)) {
        engine::log::error("MainMenuController on '{}': the scene has no exit prompt to open",
                           engine::path_of(game_object()));
        return;
    }
    call();
}

void MainMenuController::Rate() {
    open_page(Rate_Link, "rate");
    // Reported after the page request, whatever its outcome, as open_page returns nothing to
    // check.
    send_event("MainMenuEvents", "RateUs");
}

void MainMenuController::More() {
    open_page(Store_Link, "developer");
    send_event("MainMenuEvents", "MoreApps");
}

void MainMenuController::PrivacyPolicy() { open_page(Privacy_Link, "privacy"); }

void MainMenuController::OpenTHisLevelForecefully() { menu::load_scene(*this, openThisLEvel); }

// ---- Language -------------------------------------------------------------------------------

void MainMenuController::get_Language_Id(int value) {
    // Stored at once, while the images change only after the routine's short wait. The routine
    // reads the static when it wakes, so after two quick choices both runs apply the later one.
    language_id = value;
    start_routine("language_Selected");
}

engine::Routine MainMenuController::language_Selected() {
    co_await engine::wait_seconds(0.111f);
    SelectedLanguage();
    // Images are swapped before the main panel comes up, so it appears in the new language.
    set_active(MMPanel, true);
    set_active(settingPanel, false);
    engine::log::info("MainMenuController: language {} selected", language_id);
}

// A sprite list shorter than the image list leaves the extra images as they are.
void MainMenuController::SelectedLanguage() {
    // Id 1 selects Arabic and every other value English, including the 0 that LanguageManager
    // passes at creation.
    const auto& sprites = language_id == 1 ? Arabic_images : English_images;
    for (std::size_t i = 0; i < myUI_images.size(); ++i) {
        // An empty slot is skipped but keeps its index, so image i always pairs with sprite i in
        // both lists.
        if (!myUI_images[i]) continue;
        if (i >= sprites.size()) {
            engine::log::error("MainMenuController on '{}': no {} sprite for image {}", engine::path_of(game_object()),
                               language_id == 1 ? "Arabic" : "English", i);
            continue;
        }
        myUI_images[i]->sprite = sprites[i];
    }
}

// ---- Helpers --------------------------------------------------------------------------------

void MainMenuController::toggle_fade() { menu::toggle_tween(FadePanel, *this, "FadePanel"); }

void MainMenuController::play_items() {
    // Each item's animation is invoked with that item's own delay, so a scene can stagger them.
    // Empty slots and items without a PlayUIAnim are passed over.
    for (const Object& item : MMItems)
        if (auto* anim = item ? item->get_component<PlayUIAnim>() : nullptr) anim->invoke("PlayAnim", anim->delay);
}

void MainMenuController::show_interstitial(int placement) const {
    // Without an ads manager nothing is shown and the calling routine carries on, so no screen
    // change depends on ads.
    if (AdsManager::Instance) AdsManager::Instance->SHOW_INTERTITIAL(placement);
}

void MainMenuController::send_event(std::string_view category, std::string_view label) const {
    // The action is fixed to "ButtonClick"; callers vary only the category and the label.
    menu::track(*this, category, "ButtonClick", label);
}

void MainMenuController::open_page(const std::string& url, std::string_view what) const {
    menu::open_page(*this, url, what);
}

void MainMenuController::load_in_background(const std::string& scene) { menu::load_scene_async(*this, scene); }

}  // namespace game
