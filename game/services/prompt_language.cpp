/*
 * Adds or strips the ".ar" ending of each picture's sprite name in place, so a repeated call in
 * the same language changes nothing.
 */
#include "game/services/prompt_language.h"

#include "game/frontend/main_menu_controller.h"

#include <string>
#include <string_view>

namespace game {

void show_in_menu_language(const std::vector<engine::Ref<engine::Image>>& images) {
    constexpr std::string_view arabic = ".ar";
    const bool want_arabic = MainMenuController::language_id == 1;
    for (const auto& image : images) {
        if (!image) continue;
        std::string& sprite = image->sprite;
        const bool is_arabic = sprite.ends_with(arabic);
        if (is_arabic && !want_arabic) sprite.resize(sprite.size() - arabic.size());
        // An empty name stays empty instead of becoming a bare ending.
        if (!is_arabic && want_arabic && !sprite.empty()) sprite += arabic;
    }
}

}  // namespace game
