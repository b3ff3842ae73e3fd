/*
 * Applies a language to the main menu and swaps the language panel for the splash. Creation and a
 * later choice both go through LanguageSelect, which stores the id in the menu controller's static
 * and then has the scene's controller redraw its images. The showpanel flag is static, so it
 * outlives one scene's manager.
 */
#include "game/frontend/language_manager.h"

#include "engine/core/world.h"
#include "engine/log/log.h"
#include "game/frontend/main_menu_controller.h"
#include "game/frontend/menu_support.h"

namespace game {

void LanguageManager::describe(engine::ClassBuilder<LanguageManager>& c) {
    c.static_field("showpanel", &showpanel)
        .field("Splash", &LanguageManager::Splash).required()
        .field("LanguagePanel", &LanguageManager::LanguagePanel).required()
        .method("LanguageSelect", &LanguageManager::LanguageSelect);
}

// Every creation selects English; the panel never stays up.
void LanguageManager::on_create() {
    // Read before LanguageSelect, which clears the flag; read afterwards, it would be false on
    // every creation.
    const bool first_in_process = showpanel;
    LanguageSelect(0);
    if (!first_in_process) {
        apply_to_menu();
        menu::set_active(Splash, true);
    }
}

void LanguageManager::LanguageSelect(int language) {
    // Stored before apply_to_menu, because SelectedLanguage picks its sprite list from this
    // static.
    MainMenuController::language_id = language;
    apply_to_menu();
    showpanel = false;
    menu::set_active(Splash, true);
    menu::set_active(LanguagePanel, false);
}

// The scene's controller, active or not: the manager may be created before the menu shows.
void LanguageManager::apply_to_menu() {
    if (auto* controller = world().find_first<MainMenuController>(true))
        controller->SelectedLanguage();
    else
        engine::log::error("LanguageManager on '{}': no MainMenuController in the scene to apply the language to",
                           engine::path_of(game_object()));
}

}  // namespace game
