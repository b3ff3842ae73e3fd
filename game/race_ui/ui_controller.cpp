/*
 * Connects the race's buttons and panels to the director, the clock, the ads, the analytics and
 * the scene changes. Button handlers do their immediate work and leave delayed steps to routines.
 * Pausing sets the time scale to 0, so each routine's choice between scaled and real waits decides
 * whether it still advances from the pause panel. Leaving a level goes through load_scene, after
 * static flags that the menu's loading screen reads have been set where needed. The end of a race
 * shows its panel first and sends the ad and the event half a second later.
 */
#include "game/race_ui/ui_controller.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "engine/scene/scene_manager.h"
#include "game/frontend/main_menu_controller.h"
#include "game/fx/null_safe.h"
#include "game/race/game_manager.h"
#include "game/progress/progress.h"
#include "game/race/trigger_system.h"
#include "game/services/ads_manager.h"
#include "sdk/analytics/analytics.h"
#include "sdk/tween/panel_tween.h"

#include <utility>

namespace game {

namespace {

// Searches depth first and returns the first match; the starting object itself is not compared,
// and null means no descendant has the name.
engine::GameObject* find_named(const engine::GameObject& under, std::string_view name) {
    for (engine::GameObject* child : under.children()) {
        if (child->name() == name) return child;
        if (engine::GameObject* found = find_named(*child, name)) return found;
    }
    return nullptr;
}

void set_scale(const UIController::Object& object, float scale) {
    if (object) object->transform().local_scale = {scale, scale, scale};
}

// Ad calls are made only when there is an ad manager; without one nothing else changes.
void show_interstitial(AdPlacement placement) {
    if (AdsManager::Instance) AdsManager::Instance->SHOW_INTERTITIAL(int(placement));
}

void show_banner(AdPlacement placement) {
    if (AdsManager::Instance) AdsManager::Instance->SHOW_BANNER(int(placement));
}

}  // namespace

// The scene names "Btn_Accelerate_Down" and "Btn_Accelerate_Up" are bound to the _At variants,
// which take the button as a path string and resolve it before calling the Object versions.
void UIController::describe(engine::ClassBuilder<UIController>& c) {
    c.static_field("UC", &UC)
        .field("GM", &UIController::GM).required()
        .field("Level_Start", &UIController::Level_Start).required()
        .field("Level_Complete", &UIController::Level_Complete).required()
        .field("Level_Fail", &UIController::Level_Fail).required()
        .field("Level_Load", &UIController::Level_Load).required()
        .field("Level_Pause", &UIController::Level_Pause).required()
        .field("InGame", &UIController::InGame).required()
        .field("Btn_Pause", &UIController::Btn_Pause).required()
        .field("Meter", &UIController::Meter)
        .field("FadePanel", &UIController::FadePanel).required()
        .field("FocusPanel", &UIController::FocusPanel).required()
        .field("RestrictPrompt", &UIController::RestrictPrompt).required()
        .field("myUI_images", &UIController::myUI_images)
        .field("English_images", &UIController::English_images)
        .field("Arabic_images", &UIController::Arabic_images)
        .field("Toturial_level", &UIController::Toturial_level)
        .field("Shift_Early_Prompt", &UIController::Shift_Early_Prompt)
        .field("Shift_Perfect_Prompt", &UIController::Shift_Perfect_Prompt)
        .field("Shift_Late_Prompt", &UIController::Shift_Late_Prompt)
        .field("Gear_Prompt", &UIController::Gear_Prompt)
        .field("Early_Obj", &UIController::Early_Obj)
        .field("Perfect_Obj", &UIController::Perfect_Obj)
        .field("Late_Obj", &UIController::Late_Obj)
        .field("Get_Ready", &UIController::Get_Ready)
        .field("needle", &UIController::needle)
        .field("needle_blue", &UIController::needle_blue)
        .field("needle_green", &UIController::needle_green)
        .field("needle_red", &UIController::needle_red)
        .field("Rpm_Needle", &UIController::Rpm_Needle)
        .field("Acceleromter_Needle", &UIController::Acceleromter_Needle)
        .field("Rpm_Meter", &UIController::Rpm_Meter)
        .field("Acceleromter_Meter", &UIController::Acceleromter_Meter)
        .field("PerfectPatch", &UIController::PerfectPatch)
        .field("Start_Bar", &UIController::Start_Bar)
        .field("Txt_Chapter", &UIController::Txt_Chapter)
        .field("Txt_LvlDescription", &UIController::Txt_LvlDescription)
        .field("Txt_Task", &UIController::Txt_Task)
        .field("Txt_TimerText", &UIController::Txt_TimerText)
        .field("Txt_Position", &UIController::Txt_Position)
        .field("Txt_Suffix", &UIController::Txt_Suffix)
        .field("Player_Distance", &UIController::Player_Distance)
        .field("Enemy_Distance", &UIController::Enemy_Distance)
        .method("Pause_Btn", &UIController::Pause_Btn)
        .method("Btn_Resume", &UIController::Btn_Resume)
        .method("Btn_Restart", &UIController::Btn_Restart)
        .method("LoadNextLevel", &UIController::LoadNextLevel)
        .method("GoToMainMenu", &UIController::GoToMainMenu)
        .method("Btn_LevelStart", &UIController::Btn_LevelStart)
        .method("Btn_Start_Input", &UIController::Btn_Start_Input)
        .method("Btn_GearUp", &UIController::Btn_GearUp)
        .method("Btn_GearDown", &UIController::Btn_GearDown)
        .method("Btn_Accelerate_Down", &UIController::Btn_Accelerate_Down_At)
        .method("Btn_Accelerate_Up", &UIController::Btn_Accelerate_Up_At)
        .method("RemoveFoucus", &UIController::RemoveFoucus)
        .method("LevelComplete", &UIController::LevelComplete)
        .method("LevelFail", &UIController::LevelFail)
        .method("Restrict_", &UIController::Restrict_)
        .method("SelectedLanguage", &UIController::SelectedLanguage)
        .routine("PauseAd", &UIController::PauseAd)
        .routine("Co_Resume", &UIController::Co_Resume)
        .routine("_WaitRestart", &UIController::_WaitRestart)
        .routine("Loading", &UIController::Loading)
        .routine("GameFinishLoading", &UIController::GameFinishLoading)
        .routine("_Wait", &UIController::_Wait);
}

void UIController::on_create() {
    // UC is static, so the controller created last is the one it points to.
    UC = this;
    world().time().scale = 1;
    // Runs before SelectedLanguage, which passes over entries missing from a short list without a
    // word.
    check_scene();
    SelectedLanguage();
}

// The references marked required are checked when the scene loads; the director checks the
// gauges it uses. Left: the artwork lists, which must cover every image.
void UIController::check_scene() const {
    // Only a list that is too short is reported: 10 sprites for 12 images logs an error, while 14
    // sprites pass and the last two go unused.
    for (const auto* sprites : {&English_images, &Arabic_images})
        if (sprites->size() < myUI_images.size())
            engine::log::error("UIController on '{}': {} lists {} sprites for {} images of myUI_images",
                               engine::path_of(game_object()), sprites == &English_images ? "English_images"
                                                                                          : "Arabic_images",
                               sprites->size(), myUI_images.size());
}

// Images and sprites are paired by index, so the three lists must keep the same order. Language id
// 1 picks the Arabic list and any other id the English one; an image beyond the end of the list
// keeps the sprite it had.
void UIController::SelectedLanguage() {
    const bool arabic = MainMenuController::language_id == 1;
    const std::vector<std::string>& sprites = arabic ? Arabic_images : English_images;
    for (std::size_t i = 0; i < myUI_images.size(); ++i)
        if (myUI_images[i] && i < sprites.size()) myUI_images[i]->sprite = sprites[i];
}

// ---- Pause and resume -----------------------------------------------------------------------

void UIController::Pause_Btn() {
    // Once the race is over there is nothing to pause: the end panels stay as they are.
    if (GameManager::GameOver) return;
    set_active(Meter, false);
    start_routine("PauseAd");
    set_active(InGame, false);
    set_active(Btn_Pause, false);
    // This also holds the scaled waits, so a restriction prompt that is up during a pause keeps
    // the rest of its two seconds for after the resume.
    world().time().scale = 0;
    set_active(Level_Pause, true);
}

// A zero wait on the scaled clock still ends in the next frame, paused or not.
engine::Routine UIController::PauseAd() {
    co_await engine::wait_seconds(0);
    send_event("Pause");
    show_interstitial(AdPlacement::OnPause);
    show_banner(AdPlacement::OnPause);
}

void UIController::Btn_Resume() { start_routine("Co_Resume"); }

// Undoes what Pause_Btn did, so a panel or object added to one must be added to the other. The
// wait is on the real clock because the scale is still 0 when it starts.
engine::Routine UIController::Co_Resume() {
    co_await engine::wait_real_seconds(0);
    world().time().scale = 1;
    set_active(Meter, true);
    set_active(InGame, true);
    set_active(Btn_Pause, true);
    set_active(Level_Pause, false);
    send_event("Resume");
    show_banner(AdPlacement::MainMenu);
}

// ---- Leaving the level ----------------------------------------------------------------------

void UIController::Btn_Restart() {
    // Timer is static, so reloading the scene would not by itself put it back.
    TriggerSystem::Timer = false;
    GameManager::Reset();
    // Must come before the reload can finish: _WaitRestart waits on the scaled clock, and from the
    // pause panel, at scale 0, its 3 seconds would not pass.
    world().time().scale = 1;
    start_routine("_WaitRestart");
    send_event("Restart");
    show_banner(AdPlacement::MainMenu);
}

engine::Routine UIController::_WaitRestart() {
    set_active(Level_Load, true);
    co_await engine::wait_seconds(3);
    // Loads the active scene again by its own name, which is how the level restarts.
    load_scene(active_scene_name(world()));
}

void UIController::LoadNextLevel() {
    // Sent while the level is still the active scene, since the event's label is built from the
    // active index at the moment of sending.
    send_event("NextLevel");
    show_banner(AdPlacement::MainMenu);
    // Scene names are compared as text: "9" goes through Loading to the car selection, while "10",
    // the last level, goes through GameFinishLoading.
    start_routine(active_scene_name(world()) == "10" ? "GameFinishLoading" : "Loading");
}

// Real-time waits throughout: the player may leave from the pause panel.
engine::Routine UIController::Loading() {
    // The two toggles are one second apart to match the duration set in toggle_fade, so the first
    // fade is over before the second reverses it and the loading panel comes up. With the two
    // waits below, the scene changes after about 5 real seconds.
    toggle_fade();
    co_await engine::wait_real_seconds(1);
    toggle_fade();
    set_active(Level_Load, true);
    co_await engine::wait_real_seconds(2);
    co_await engine::wait_real_seconds(2);
    // Must be set before the load, because loading::on_start reads it to open the car selection
    // directly.
    MainMenuController::DirectLS = true;
    load_scene("Menu");
}

engine::Routine UIController::GameFinishLoading() {
    toggle_fade();
    co_await engine::wait_real_seconds(1);
    toggle_fade();
    set_active(Level_Load, true);
    // Makes loading::st take its first-visit branch, so after the last level the player sees the
    // disclaimer again. DirectLS is left alone here, as setting it would bypass st.
    MainMenuController::isSecondLoad = false;
    co_await engine::wait_real_seconds(3);
    load_scene("Menu");
}

void UIController::GoToMainMenu() {
    send_event("BackToMainMenu");
    if (AdsManager::Instance) AdsManager::Instance->HIDE_BANNER();
    set_active(Level_Load, true);
    load_scene("Menu");
    // The pause panel leaves the scale at 0, so time is set running again for the scene that
    // follows.
    world().time().scale = 1;
}

// ---- End of the race ------------------------------------------------------------------------

void UIController::LevelComplete() {
    // The routine's half-second real wait lets the panel and the progress record below come before
    // the ad.
    start_routine(LevelCompleteAd());
    show_end_panel(Level_Complete);
}

// Progress is recorded only the first time Level_Complete is shown. Other panels and repeat calls
// are simply switched on, so calling this twice cannot count a level twice.
void UIController::show_end_panel(const Object& panel) {
    if (!panel) return;
    engine::PrefStore* prefs = world().prefs();
    if (panel != Level_Complete || completion_recorded_) {
        panel->set_active(true);
        return;
    }
    // Set before the store is checked, so a missing store is reported once and later calls just
    // show the panel.
    completion_recorded_ = true;
    if (!prefs) {
        engine::log::error("UIController::LevelComplete: no preference store; the level's progress is not saved");
        panel->set_active(true);
        return;
    }
    // The batch object lives until the function returns, so its scope covers both the progress
    // record and whatever the panel's activation writes.
    engine::PrefStore::Batch completion(*prefs);
    // Comes before the panel is switched on, so code that runs on its activation finds the level
    // already recorded.
    complete_level(*prefs, active_scene_name(world()));
    panel->set_active(true);
}

// Waits on the real clock so that it finishes even if the time scale is 0 at the end of the race.
engine::Routine UIController::LevelCompleteAd() {
    co_await engine::wait_real_seconds(0.5f);
    show_interstitial(AdPlacement::OnSuccess);
    show_banner(AdPlacement::OnSuccess);
    send_event("Complete");
}

// Shows its panel directly instead of through show_end_panel, since a failed race has no progress
// to record.
void UIController::LevelFail() {
    TriggerSystem::Timer = false;
    set_active(Level_Fail, true);
    start_routine(LevelFailedAd());
}

engine::Routine UIController::LevelFailedAd() {
    co_await engine::wait_real_seconds(0.5f);
    send_event("Failed");
    show_interstitial(AdPlacement::OnFailure);
    show_banner(AdPlacement::OnFailure);
}

// ---- In-race controls -----------------------------------------------------------------------

void UIController::Restrict_() {
    // Stopping the earlier wait restarts the two seconds: with calls at 0 s and 1.5 s the prompt
    // goes off at 3.5 s, where the first wait would have hidden it at 2 s.
    stop_routine("_Wait");
    set_active(RestrictPrompt, true);
    start_routine("_Wait");
}

engine::Routine UIController::_Wait() {
    co_await engine::wait_seconds(2);
    set_active(RestrictPrompt, false);
}

// Does its work only while the focus panel is visible, so the same control can call it on every
// press and nothing happens outside a hint.
void UIController::RemoveFoucus(Object Obj) {
    if (FocusPanel && FocusPanel->active_in_hierarchy()) GameManager::RemoveFocus(Obj.get());
}

void UIController::Btn_LevelStart() { set_active(Level_Start, false); }

// This handler and the gear handlers below do nothing but log when GM is not set, because director
// then returns null.
void UIController::Btn_Start_Input() {
    if (GameManager* gm = director("Btn_Start_Input")) gm->Start_Input();
}

void UIController::Btn_GearUp() {
    if (GameManager* gm = director("Btn_GearUp")) gm->GearUp();
}

void UIController::Btn_GearDown() {
    if (GameManager* gm = director("Btn_GearDown")) gm->GearDown();
}

// The pedal is passed on as a held state, not a single action: the flag stays true until
// Btn_Accelerate_Up clears it. The button shrinks even when there is no director.
void UIController::Btn_Accelerate_Down(Object Btn) {
    if (GameManager* gm = director("Btn_Accelerate_Down")) gm->Accelerate_Pressed = true;
    set_scale(Btn, 0.8f);
}

void UIController::Btn_Accelerate_Up(Object Btn) {
    if (GameManager* gm = director("Btn_Accelerate_Up")) gm->Accelerate_Pressed = false;
    // Both handlers set absolute scales, 0.8 and 1, so repeated presses cannot shrink the button
    // further.
    set_scale(Btn, 1);
}

// A path that finds nothing gives a null button, yet the pedal still reaches the director; only
// the scaling is skipped.
void UIController::Btn_Accelerate_Down_At(const std::string& path) {
    Btn_Accelerate_Down(button_at(path, "Btn_Accelerate_Down"));
}

void UIController::Btn_Accelerate_Up_At(const std::string& path) {
    Btn_Accelerate_Up(button_at(path, "Btn_Accelerate_Up"));
}

// ---- Helpers --------------------------------------------------------------------------------

std::string UIController::level_label() const {
    // Uses the scene's index, not its name: index 4 gives "Level4", and with no scene manager the
    // label is "Level-1".
    const auto* scenes = world().service<engine::SceneManager>();
    return "Level" + std::to_string(scenes ? scenes->active_index() : -1);
}

// With no analytics service the event is dropped silently and the caller carries on.
void UIController::send_event(std::string_view action) const {
    if (auto* analytics = world().service<sdk::Analytics>())
        analytics->track_event("LevelProgression", action, level_label());
}

void UIController::load_scene(const std::string& name) {
    // Without a scene manager the error is logged and the current scene stays; callers are not
    // told, so whatever they changed beforehand remains changed.
    if (!world().service<engine::SceneManager>()) {
        engine::log::error("UIController on '{}': no scene manager to load scene \"{}\"",
                           engine::path_of(game_object()), name);
        return;
    }
    engine::scenes(world()).load(name);
}

// The fade runs on the real clock over one second, so it plays on a paused game too.
void UIController::toggle_fade() {
    auto* tween = FadePanel ? FadePanel->get_component<sdk::PanelTween>() : nullptr;
    if (!tween) {
        engine::log::error("UIController on '{}': FadePanel has no PanelTween to fade with",
                           engine::path_of(game_object()));
        return;
    }
    // Set on every call, replacing the scene's values: the one-second waits in Loading and
    // GameFinishLoading rely on this duration and on the real clock. Each call reverses the fade,
    // so callers use it in pairs.
    tween->real_time = true;
    tween->duration = 1;
    tween->toggle();
}

// The fallback keeps what follows the last slash, so "A/B/Gas" is searched as "Gas". A path with
// no slash is used whole, because npos + 1 wraps to 0. If several descendants share the name, the
// first one in depth-first order wins, so control names should be unique under this object.
engine::GameObject* UIController::button_at(const std::string& path, std::string_view handler) const {
    if (engine::GameObject* button = world().find(path)) return button;
    // A tutorial hint lifts a control out of its place for a while: then it is found by name.
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    engine::GameObject* button = find_named(game_object(), name);
    if (!button) engine::log::error("UIController::{}: no object at \"{}\"", handler, path);
    return button;
}

// Returns null after logging when GM is empty, so every caller tests the result; operation only
// names the handler in the message.
GameManager* UIController::director(std::string_view operation) const {
    if (!GM) engine::log::error("UIController::{}: GM is not set", operation);
    return GM.get();
}

}  // namespace game
