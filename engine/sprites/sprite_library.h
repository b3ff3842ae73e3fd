#pragma once
// SpriteLibrary: every sprite definition and font of the content, as loaded (no pixels yet).
// The atlas (sprite_atlas.h) turns it into pictures; SpriteSizes needs only the sizes.

#include "engine/sprites/sprite_def.h"
#include "engine/text/font_library.h"

#include <string>
#include <vector>

namespace engine {

class SpriteSizes;

struct SpriteLibrary {
    std::vector<FontEntry> fonts;
    std::string label_font;  // the font that draws live Text labels
    std::vector<SpriteDef> sprites;

    const SpriteDef* find(std::string_view name) const;
    // Every atlas picture: (picture name, sprite, language), English ones first per sprite.
    struct Picture {
        std::string name;
        const SpriteDef* sprite = nullptr;
        Language language = Language::english;
    };
    std::vector<Picture> pictures() const;
};

// Every picture's pixel size, cheap (no rasterising): for headless runs' natural sizes.
// False, with the first reason, when one cannot be added.
[[nodiscard]] bool fill_sprite_sizes(const SpriteLibrary& library, SpriteSizes& sizes, std::string& error);

}  // namespace engine
