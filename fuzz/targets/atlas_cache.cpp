// UI atlas cache files: read against the layout of a small fixed atlas. The key is taken from
// where the file holds it, so that inputs reach past the key check into the page table, the
// size check and the pixels. A file taken as sound must hold exactly the planned pages.

#include "engine/sprites/atlas_cache.h"
#include "fuzz/fuzz_one.h"
#include "fuzz/verbose.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr int page_size = 64;
constexpr std::size_t key_offset = 16;  // after the magic, the version and the page count

engine::SpriteAtlas planned() {
    engine::SpriteLibrary library;
    library.sprites.push_back({"wide", "fuzz", 20, 10, {}});
    library.sprites.push_back({"square", "fuzz", 12, 12, {}});
    std::string error;
    auto atlas = engine::plan_atlas(library, error, page_size);
    if (!atlas) {
        std::fprintf(stderr, "the fuzz atlas cannot be planned: %s\n", error.c_str());
        std::abort();
    }
    return *atlas;
}

}  // namespace

int fuzz_one(const std::uint8_t* data, std::size_t size) {
    static const engine::SpriteAtlas layout = planned();
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("fuzz-atlas-" + std::to_string(::getpid()) + ".cache");
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                 std::streamsize(size));
    std::uint64_t key = 0;
    if (size >= key_offset + sizeof key) std::memcpy(&key, data + key_offset, sizeof key);
    engine::SpriteAtlas atlas = layout;
    std::string why;
    const bool sound = engine::read_atlas_cache(file, key, atlas, why);
    std::filesystem::remove(file);
    if (!sound) return fuzz::rejected(why);
    for (std::size_t p = 0; p < layout.pages.size(); ++p) {
        const engine::Bitmap& page = atlas.pages[p];
        if (page.width != layout.pages[p].width || page.height != layout.pages[p].height ||
            page.rgba.size() != std::size_t(page.width) * std::size_t(page.height) * 4) {
            std::fprintf(stderr, "a file taken as sound gave page %zu another size\n", p);
            std::abort();
        }
    }
    return 0;
}
