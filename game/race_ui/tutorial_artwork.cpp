/*
 * Rewrites each listed image's sprite name once, at creation, according to the menu's language id.
 */
#include "game/race_ui/tutorial_artwork.h"

#include "engine/sprites/sprite_def.h"
#include "game/frontend/main_menu_controller.h"

#include <string>

namespace game {

void TutorialArtwork::describe(engine::ClassBuilder<TutorialArtwork>& c) {
    c.field("images", &TutorialArtwork::images);
}

void TutorialArtwork::on_create() {
    const bool arabic = MainMenuController::language_id == 1;
    for (const auto& image : images) {
        if (!image) continue;
        std::string sprite = image->sprite;
        // Stripping the suffix first keeps it from doubling: "a.ar" becomes "a", then "a.ar" again
        // in Arabic or stays "a" otherwise.
        if (sprite.ends_with(engine::arabic_suffix)) sprite.resize(sprite.size() - engine::arabic_suffix.size());
        image->sprite = arabic ? sprite + std::string(engine::arabic_suffix) : sprite;
    }
}

}  // namespace game
