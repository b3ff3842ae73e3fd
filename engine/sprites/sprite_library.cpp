/*
 * Answers questions about the loaded definitions without painting them: lookup by name, and the
 * list of pictures they yield. The sizes are filled from that same list, so both go by the same
 * picture names.
 */
#include "engine/sprites/sprite_library.h"

#include "engine/ui/sprite_sizes.h"

#include <algorithm>

namespace engine {

bool SpriteDef::bilingual() const {
    return std::any_of(ops.begin(), ops.end(), [](const DrawOp& op) {
        const auto* text = std::get_if<TextOp>(&op.shape);
        return text && text->bilingual();
    });
}

std::string picture_name(const SpriteDef& sprite, Language language) {
    return language == Language::arabic && sprite.bilingual() ? sprite.name + std::string(arabic_suffix) : sprite.name;
}

const SpriteDef* SpriteLibrary::find(std::string_view name) const {
    const auto it = std::find_if(sprites.begin(), sprites.end(), [&](const SpriteDef& s) { return s.name == name; });
    return it == sprites.end() ? nullptr : &*it;
}

// Each picture points into `sprites`; changing that vector afterwards can leave the pointers
// dangling.
std::vector<SpriteLibrary::Picture> SpriteLibrary::pictures() const {
    std::vector<Picture> out;
    for (const SpriteDef& s : sprites) {
        out.push_back({s.name, &s, Language::english});
        if (s.bilingual()) out.push_back({picture_name(s, Language::arabic), &s, Language::arabic});
    }
    return out;
}

// Stops at the first refusal and takes back none of the sizes added before it.
bool fill_sprite_sizes(const SpriteLibrary& library, SpriteSizes& sizes, std::string& error) {
    for (const SpriteLibrary::Picture& p : library.pictures())
        if (!sizes.add(p.name, {float(p.sprite->width), float(p.sprite->height)}, error)) return false;
    return true;
}

}  // namespace engine
