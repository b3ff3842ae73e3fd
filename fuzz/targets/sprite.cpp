// Sprite definition files: parse with the content's fonts, then paint every sprite in both
// languages on the CPU (no GL). Sprites bigger than a small pixel budget are checked but
// not painted: painting is correct at any size, just slow, and slow inputs stall fuzzing.

#include "engine/content/folder_source.h"
#include "engine/core/value.h"
#include "engine/sprites/sprite_loader.h"
#include "engine/sprites/sprite_raster.h"
#include "fuzz/fuzz_one.h"
#include "fuzz/verbose.h"

#include <string>
#include <string_view>

namespace {

constexpr long max_painted_pixels = 128 * 128;
constexpr std::size_t max_painted_ops = 32;

const engine::SpriteLibrary& content_fonts() {
    static const engine::SpriteLibrary fonts = [] {
        std::string error;
        engine::ContentMounts content;
        content.mount_back(std::make_shared<engine::FolderSource>(DRAGRACE_CONTENT_DIR));
        engine::SpriteLibrary library = engine::load_sprites(content, error);
        library.sprites.clear();
        return library;
    }();
    return fonts;
}

}  // namespace

int fuzz_one(const std::uint8_t* data, std::size_t size) {
    static engine::FontLibrary fonts(content_fonts().fonts);
    std::string error;
    auto document = engine::parse_json(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!document) return fuzz::rejected(error);
    engine::SpriteLibrary library = content_fonts();
    if (!engine::add_sprite_file(*document, "sprites/fuzz.json", library, error)) return fuzz::rejected(error);
    for (const engine::SpriteDef& sprite : library.sprites) {
        if (long(sprite.width) * sprite.height > max_painted_pixels || sprite.ops.size() > max_painted_ops) continue;
        for (engine::Language language : {engine::Language::english, engine::Language::arabic}) {
            auto bitmap = engine::rasterize_sprite(sprite, language, fonts, error);
            if (!bitmap) fuzz::rejected(error);
            if (bitmap && bitmap->rgba.size() != std::size_t(sprite.width) * std::size_t(sprite.height) * 4) __builtin_trap();
        }
    }
    return 0;
}
