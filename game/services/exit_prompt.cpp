#include "game/services/exit_prompt.h"

#include "engine/core/singleton.h"
#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/frontend/menu_support.h"
#include "game/race/game_manager.h"
#include "game/services/ads_manager.h"
#include "game/services/prompt_language.h"
#include "sdk/analytics/analytics.h"

#include <string>

namespace game {

void ExitPrompt::describe(engine::ClassBuilder<ExitPrompt>& c) {
    c.static_field("instanc", &instanc)
        .field("ExitPanel", &ExitPrompt::ExitPanel).required()
        .field("exitcall", &ExitPrompt::exitcall)
        .field("closepanel", &ExitPrompt::closepanel)
        .field("Player", &ExitPrompt::Player)
        .field("myUI_images", &ExitPrompt::myUI_images)
        .method("Exit", &ExitPrompt::Exit)
        .method("exitclose", &ExitPrompt::exitclose)
        .method("Quit", &ExitPrompt::Quit)
        .routine("ExitAd", &ExitPrompt::ExitAd);
}

void ExitPrompt::on_start() {
    if (engine::claim_singleton(*this, live_)) instanc = &game_object();
}

// A copy on its way out (destroyed at the end of this frame) leaves the key to the live one.
void ExitPrompt::on_frame() {
    if (is_live() && !exitcall && world().input().key_down("Escape")) Exit();
}

void ExitPrompt::Exit() {
    if (exitcall) return;
    show_in_menu_language(myUI_images);
    menu::toggle_tween(ExitPanel, *this, "ExitPanel");
    exitcall = true;
    world().time().scale = 0;
    closepanel = false;
    start_routine("ExitAd");
}

// A zero wait on the scaled clock ends in the next frame, even at time scale 0.
engine::Routine ExitPrompt::ExitAd() {
    co_await engine::wait_seconds(0);
    if (AdsManager::Instance) AdsManager::Instance->SHOW_INTERTITIAL(int(AdPlacement::AppExit));
    menu::track(*this, "LevelDesignEvents", "ButtonClick", "ExitGame");
}

void ExitPrompt::exitclose() {
    if (closepanel) return;
    exitcall = false;
    closepanel = true;
    menu::toggle_tween(ExitPanel, *this, "ExitPanel");
    world().time().scale = 1;
}

// A second press while the application ends sends nothing more.
void ExitPrompt::Quit() {
    if (world().quit_requested()) return;
    const std::string scene = active_scene_name(world());
    if (auto* analytics = world().service<sdk::Analytics>()) {
        analytics->custom_event("Game:Exit");
        analytics->custom_event("level:" + scene + "Started");
    }
    engine::log::info("exit: the player quit in scene \"{}\"", scene);
    world().quit();
}

}  // namespace game
