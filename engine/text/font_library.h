#pragma once
// FontLibrary: the fonts that sprites and labels name, opened with FreeType on first use.
//
// A font is a name for a font file (and the Debian package that installs it, for the error
// message when the file is missing) with an optional fallback: characters the font has no
// glyph for are shaped with the fallback, so a Latin font falling back to an Arabic one
// shapes "المركز 1st" in one line.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace engine {

struct FontEntry {
    std::string name;
    std::string file;
    std::string package;   // the Debian package that ships the file
    std::string fallback;  // a font name, or empty
};

class Font {
public:
    const std::string& name() const { return name_; }
    FT_FaceRec_* face() const { return face_; }
    const Font* fallback() const { return fallback_; }
    bool has_glyph(char32_t code_point) const;
    // Sets the face to this pixel size (the size every call below assumes).
    void set_pixel_size(int pixels) const;

private:
    friend class FontLibrary;
    std::string name_;
    FT_FaceRec_* face_ = nullptr;
    const Font* fallback_ = nullptr;
};

class FontLibrary {
public:
    explicit FontLibrary(std::vector<FontEntry> entries);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    bool knows(std::string_view name) const;
    // The font, opened (with its fallback) on first use. Null, with the reason naming the
    // file and its package, when it cannot be opened.
    const Font* open(std::string_view name, std::string& error);

private:
    FT_LibraryRec_* library_ = nullptr;
    std::vector<FontEntry> entries_;
    std::map<std::string, std::unique_ptr<Font>, std::less<>> open_;
};

}  // namespace engine
