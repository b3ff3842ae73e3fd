/*
 * Opens font files through FreeType the first time a name is asked for and keeps each opened face
 * in a map, so later calls return the same Font pointer. A font with a fallback opens that one by
 * the same route, and the caller gets the font only when its fallback opened too. The faces belong
 * to the one library handle, which lives from the constructor to the destructor.
 */
#include "engine/text/font_library.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>

namespace engine {

// FreeType answers index 0 for a character the face does not map.
bool Font::has_glyph(char32_t code_point) const { return FT_Get_Char_Index(face_, code_point) != 0; }

// The zero width tells FreeType to use the height for both.
void Font::set_pixel_size(int pixels) const { FT_Set_Pixel_Sizes(face_, 0, FT_UInt(std::max(1, pixels))); }

FontLibrary::FontLibrary(std::vector<FontEntry> entries) : entries_(std::move(entries)) {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontLibrary::~FontLibrary() {
    // Faces go first, while the library they were made from still exists.
    for (auto& [name, font] : open_)
        if (font->face_) FT_Done_Face(font->face_);
    open_.clear();
    if (library_) FT_Done_FreeType(library_);
}

bool FontLibrary::knows(std::string_view name) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const FontEntry& s) { return s.name == name; });
}

const Font* FontLibrary::open(std::string_view name, std::string& error) {
    if (auto it = open_.find(name); it != open_.end()) return it->second.get();
    const auto entry = std::find_if(entries_.begin(), entries_.end(), [&](const FontEntry& s) { return s.name == name; });
    if (entry == entries_.end()) {
        error = "unknown font '" + std::string(name) + "'";
        return nullptr;
    }
    if (!library_) {
        error = "FreeType could not start";
        return nullptr;
    }
    if (!std::filesystem::exists(entry->file)) {
        error = "font '" + entry->name + "': " + entry->file + " not found" +
                (entry->package.empty() ? "" : " (install the Debian package " + entry->package + ")");
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library_, entry->file.c_str(), 0, &face) != 0) {
        error = "font '" + entry->name + "': FreeType cannot read " + entry->file;
        return nullptr;
    }
    auto font = std::make_unique<Font>();
    font->name_ = entry->name;
    font->face_ = face;
    Font* raw = font.get();
    // Entered in the map before the fallback is opened: two fonts that fall back on each other
    // then find each other here instead of recursing without end.
    open_.emplace(entry->name, std::move(font));
    if (!entry->fallback.empty() && entry->fallback != entry->name) {
        raw->fallback_ = open(entry->fallback, error);
        if (!raw->fallback_) {
            error = "font '" + entry->name + "' falls back on " + error;
            // Undoes the registration, so a later call tries the files again.
            FT_Done_Face(face);
            open_.erase(entry->name);
            return nullptr;
        }
    }
    return raw;
}

}  // namespace engine
