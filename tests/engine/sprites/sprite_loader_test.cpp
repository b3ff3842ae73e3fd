// Sprite definitions from content files: what they yield, and errors that name the file,
// the sprite and the field.

#include "engine/content/folder_source.h"
#include "engine/sprites/sprite_loader.h"
#include "engine/sprites/sprite_raster.h"
#include "engine/ui/sprite_sizes.h"

#include "tests/support/content_dir.h"
#include "tests/support/game_content.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

namespace engine {
namespace {

// Each loader test writes small JSON files into a content directory, runs load_sprites over its
// mounts and checks either the library that comes back or the error text. A failed load is
// expected to show in two ways, a library with no sprites and a message in the error string, so
// the failing cases check both. A definition becomes one or more pictures by language, and those
// picture names are what the size table and the game's UI data refer to. The last test reads the
// real game content, and one rasterizer test builds its sprite by hand.
constexpr const char* fonts_json = R"({
  "fonts": {"sans": {"file": "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf", "package": "fonts-noto-core"}},
  "labels": "sans"})";

// Puts the text between the brackets of the list unchanged, so one call can carry several sprites
// if the caller separates them with commas, as the banner and dial pair does.
std::string sprites_file(const std::string& sprite) { return R"({"sprites": [)" + sprite + "]}"; }

// The banner has a text with "en" and "ar" and so gives two pictures, while the dial's text uses
// the single "text" field and gives one. Between them the two definitions go through rect, text,
// arc, ticks, polygon and circle, so a field that the loader stops accepting in one of these shows
// up here as an empty library.
TEST(SpriteLoader, TextSpritesGiveAnEnglishAndAnArabicPictureShapesOne) {
    test::ContentDir dir;
    dir.write("sprites/fonts.json", fonts_json);
    dir.write("sprites/a.json", sprites_file(R"(
      {"name": "banner", "size": [200, 60], "ops": [
         {"op": "rect", "rect": [0, 0, 200, 60], "radius": 12, "gradient": {"from": [0, 0], "to": [0, 60], "stops": ["#000000", [0.7, "#FF0000"], "#FFFFFF"]}},
         {"op": "text", "en": "LATE", "ar": "متأخر", "font": "sans", "size": 40, "color": "#FFFFFF", "outline": 2}]},
      {"name": "dial", "size": [100, 100], "ops": [
         {"op": "arc", "center": [50, 50], "radius": 40, "width": 6, "from": 40, "to": 140, "color": "#FF0000"},
         {"op": "ticks", "center": [50, 50], "inner": 30, "outer": 38, "width": 2, "from": 40, "to": 140, "count": 6, "color": "#FFFFFF"},
         {"op": "polygon", "points": [[50, 50], [52, 90], [48, 90]], "color": "#FFAA00"},
         {"op": "circle", "center": [50, 50], "radius": 8, "stroke": 2, "color": "#FFFFFF80"},
         {"op": "text", "text": "8", "font": "sans", "size": 12, "rect": [40, 10, 20, 20], "color": "#FFFFFF"}]})"));
    std::string error;
    const SpriteLibrary lib = load_sprites(dir.mounts(), error);
    ASSERT_EQ(lib.sprites.size(), 2u) << error;
    EXPECT_EQ(lib.label_font, "sans");
    std::vector<std::string> names;
    // pictures() lists the names as drawn, not the definitions: two sprites become three entries,
    // with the Arabic one following its base name under the suffix ".ar".
    for (const auto& p : lib.pictures()) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"banner", "banner.ar", "dial"}));

    // Op 1 of the banner is the text, after the rect. std::get throws if the shape holds another
    // type, so a change in the order of ops fails the test here.
    const auto& stops = std::get<TextOp>(lib.find("banner")->ops[1].shape);
    EXPECT_EQ(stops.arabic, "متأخر");
    // A stop may be a bare colour or a pair of position and colour. The pair keeps its own 0.7,
    // and the bare colour at the end of the list lands at 1.0.
    EXPECT_FLOAT_EQ(lib.find("banner")->ops[0].paint.stops[1].at, 0.7f);
    EXPECT_FLOAT_EQ(lib.find("banner")->ops[0].paint.stops[2].at, 1.0f);

    // Sizes are kept per picture, so the count is 3 for two sprites, and "banner.ar" must be found
    // under its own name with the same 200 by 60 as the English one.
    SpriteSizes sizes;
    ASSERT_TRUE(fill_sprite_sizes(lib, sizes, error)) << error;
    EXPECT_EQ(sizes.count(), 3u);
    EXPECT_EQ(*sizes.find("banner.ar"), (Vec2{200, 60}));
    EXPECT_EQ(*sizes.find("dial"), (Vec2{100, 100}));
}

TEST(SpriteLoader, ABrokenDefinitionNamesTheFileTheSpriteAndTheField) {
    // One definition with a single mistake in it, and the part of the message that must point to
    // that mistake.
    struct Case {
        const char* what;
        const char* sprite;
        const char* want;  // besides the file and the sprite's name
    };
    // The expected texts give the path of the field from the sprite downwards, with list positions
    // counted from 0: the first stop of the first op's gradient is ops[0].gradient.stops[0]. That
    // stop is "#FFF", so the three-digit short form of a colour counts as an error too.
    const Case cases[] = {
        {"unknown op", R"({"name": "s", "size": [8, 8], "ops": [{"op": "star", "color": "#FFFFFF"}]})", "ops[0].op: unknown op 'star'"},
        {"missing size", R"({"name": "s", "ops": []})", "size: missing"},
        {"size not positive", R"({"name": "s", "size": [0, 8], "ops": []})", "size: each side"},
        {"bad colour", R"({"name": "s", "size": [8, 8], "ops": [{"op": "circle", "center": [4, 4], "radius": 2, "color": "#12"}]})",
         "ops[0].color: bad colour '#12'"},
        {"bad stop", R"({"name": "s", "size": [8, 8], "ops": [{"op": "rect", "rect": [0, 0, 8, 8], "gradient": {"from": [0, 0], "to": [0, 8], "stops": ["#FFF", "#000000"]}}]})",
         "ops[0].gradient.stops[0]: bad colour"},
        {"unknown font", R"({"name": "s", "size": [8, 8], "ops": [{"op": "text", "en": "A", "ar": "ب", "font": "comic", "size": 8, "color": "#FFFFFF"}]})",
         "ops[0].font: unknown font 'comic'"},
        {"half a bilingual text", R"({"name": "s", "size": [8, 8], "ops": [{"op": "text", "en": "A", "font": "sans", "size": 8, "color": "#FFFFFF"}]})",
         "ops[0]: a bilingual text needs both"},
        {"a point too few", R"({"name": "s", "size": [8, 8], "ops": [{"op": "polygon", "points": [[0, 0], [1, 1]], "color": "#FFFFFF"}]})",
         "ops[0].points: a polygon needs at least three points"},
    };
    // Each case gets a directory of its own, so no earlier broken file can cause the error. The
    // font table is valid in all of them, which leaves broken.json as the only thing to complain
    // about.
    for (const Case& c : cases) {
        test::ContentDir dir;
        dir.write("sprites/fonts.json", fonts_json);
        dir.write("sprites/broken.json", sprites_file(c.sprite));
        std::string error;
        EXPECT_TRUE(load_sprites(dir.mounts(), error).sprites.empty()) << c.what;
        EXPECT_NE(error.find("broken.json"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find("sprite 's'"), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.want), std::string::npos) << c.what << ": " << error;
    }
}

// Numbers the painter would overflow on, texts that paint nothing, and files no parser
// should recurse through: each an error naming the file, the sprite and the field.
TEST(SpriteLoader, HostileDefinitionsAreErrors) {
    // Leaves the sprite and its ops list open. A case adds its op and then closes the op, the list
    // and the sprite with "}]}".
    const std::string op = R"({"name": "s", "size": [32, 32], "ops": [)";
    // Follows the opening above and ends in a comma, so a case adds only the fields it tests, such
    // as the text and the size, before the closing brackets.
    const std::string text = R"({"op": "text", "font": "sans", "color": "#FFFFFF", )";
    // The definitions are std::string here because most are joined at run time; a const char* into
    // such a joined temporary would dangle once the table is built. The limits lie in layers:
    // 1e999 is already too big for a double and fails in the parser, 1e300 is a valid double but
    // fails the field's range, and a tick count of 5000 passes the general range of 100000 but not
    // the tick limit of 1000.
    const struct {
        const char* what;
        std::string sprites;
        const char* want;
    } cases[] = {
        {"a text of only spaces", op + text + R"("text": "   ", "size": 16}]})",
         "sprite 's': sprites[0].ops[0].text: a text of only spaces shows nothing"},
        {"an English text of only spaces", op + text + R"("en": " ", "ar": "ب", "size": 16}]})", "ops[0].en: a text of only spaces"},
        {"a number past a double", R"({"name": "s", "size": [1e999, 8], "ops": []})", "number overflow parsing '1e999'"},
        {"a size past a float", R"({"name": "s", "size": [1e300, 8], "ops": []})", "size[0]: expected a number from -100000 to 100000"},
        {"a centre far away", op + R"({"op": "circle", "center": [1e30, 0], "radius": 2, "color": "#FFFFFF"}]})",
         "ops[0].center[0]: expected a number from -100000 to 100000"},
        {"a text size too big", op + text + R"("text": "A", "size": 5000}]})", "ops[0].size: at most 1024 pixels"},
        {"an outline too wide", op + text + R"("text": "A", "size": 8, "outline": 1000}]})", "ops[0].outline: expected a number from 0 to 256"},
        {"a negative stroke", op + R"({"op": "circle", "center": [4, 4], "radius": 2, "stroke": -1, "color": "#FFFFFF"}]})",
         "ops[0].stroke: expected a number from 0 to 100000"},
        {"ticks past counting", op + R"({"op": "ticks", "center": [4, 4], "inner": 1, "outer": 3, "width": 1, "from": 0, "to": 90, "count": 1e12, "color": "#FFFFFF"}]})",
         "ops[0].count: expected a number from -100000 to 100000"},
        {"too many ticks", op + R"({"op": "ticks", "center": [4, 4], "inner": 1, "outer": 3, "width": 1, "from": 0, "to": 90, "count": 5000, "color": "#FFFFFF"}]})",
         "ops[0].count: must be 1 to 1000"},
        {"lists 25,000 deep", op + R"({"op": "polygon", "points": )" + std::string(25000, '[') + std::string(25000, ']') + "}]}",
         "nest deeper than the limit of 64"},
    };
    // Unlike the loop in the test before, this one doesn't look for the sprite's name in every
    // message: a number that fails in the parser is reported before there is a sprite to name.
    for (const auto& c : cases) {
        test::ContentDir dir;
        dir.write("sprites/fonts.json", fonts_json);
        dir.write("sprites/broken.json", sprites_file(c.sprites));
        std::string error;
        EXPECT_TRUE(load_sprites(dir.mounts(), error).sprites.empty()) << c.what;
        EXPECT_NE(error.find("broken.json: "), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.want), std::string::npos) << c.what << ": " << error;
        // The message has to stay on one line, also when it carries the JSON parser's own words.
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": " << error;
    }
}

// A text whose glyphs leave no ink (a space reached through a rectangle, not the loader)
// paints nothing instead of measuring empty bounds.
TEST(SpriteRaster, ATextWithNoInkPaintsNothing) {
    // Built by hand because load_sprites refuses a text of only spaces, so a definition file can't
    // bring the rasterizer to this state.
    SpriteDef sprite;
    sprite.name = "blank";
    sprite.width = sprite.height = 16;
    TextOp t;
    t.neutral = "  ";
    t.font = t.font_arabic = "sans";
    t.size = 12;
    t.size_box = {4, 16};  // narrower than the advance: the shrink-to-fit path
    sprite.ops.push_back({t, {}, 0});
    // Opens the real font file, so the spaces are measured with true advances. If the font can't
    // be opened, the check on the bitmap below prints the reason.
    FontLibrary fonts({{"sans", "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf", "fonts-noto-core", ""}});
    std::string error;
    auto bitmap = rasterize_sprite(sprite, Language::english, fonts, error);
    ASSERT_TRUE(bitmap) << error;
    // Alpha is among the bytes, so all zeros means fully transparent and not just black. ASSERT
    // stops at the first painted byte instead of reporting each one.
    for (std::uint8_t byte : bitmap->rgba) ASSERT_EQ(byte, 0);
}

TEST(SpriteLoader, TwoSpritesOfOneNameAndABrokenFontTableAreErrors) {
    test::ContentDir dir;
    dir.write("sprites/fonts.json", fonts_json);
    const char* box = R"({"name": "box", "size": [8, 8], "ops": []})";
    // The same sprite in two files. The error must blame b.json, the second in name order, because
    // the name was still free when a.json was read.
    dir.write("sprites/a.json", sprites_file(box));
    dir.write("sprites/b.json", sprites_file(box));
    std::string error;
    EXPECT_TRUE(load_sprites(dir.mounts(), error).sprites.empty());
    EXPECT_NE(error.find("b.json: sprite 'box': defined twice"), std::string::npos) << error;

    // Only the font table is replaced; the two boxes still clash. The expected error is
    // nevertheless about the fallback, so the font table has to be checked before the sprite files
    // are.
    dir.write("sprites/fonts.json", R"({"fonts": {"sans": {"file": "x.ttf", "fallback": "arabic"}}, "labels": "sans"})");
    error.clear();
    EXPECT_TRUE(load_sprites(dir.mounts(), error).sprites.empty());
    EXPECT_NE(error.find("fonts.json: fonts.sans.fallback: unknown font 'arabic'"), std::string::npos) << error;
}

// A bundle's sprite files join the app's; a file of the same name is the bundle's copy.
TEST(SpriteLoader, EveryMountsSpriteFilesAreReadTheFrontCopyOfANameWins) {
    test::ContentDir app, bundle;
    app.write("sprites/fonts.json", fonts_json);
    app.write("sprites/menu.json", sprites_file(R"({"name": "menu_bg", "size": [8, 8], "ops": []})"));
    app.write("sprites/hud.json", sprites_file(R"({"name": "old_hud", "size": [8, 8], "ops": []})"));
    bundle.write("sprites/hud.json", sprites_file(R"({"name": "btn_pause", "size": [4, 4], "ops": []})"));
    bundle.write("sprites/meter.json", sprites_file(R"({"name": "needle", "size": [2, 2], "ops": []})"));
    bundle.write("sprites/notes.txt", "not a sprite file");
    // Mounting in front puts the bundle ahead of the app, so its hud.json hides the app's file of
    // that name as a whole: old_hud disappears and isn't merged with btn_pause. Files that exist
    // on one side only are read from wherever they are.
    app.mounts().mount_front(std::make_shared<FolderSource>(bundle.path()));
    std::string error;
    const SpriteLibrary lib = load_sprites(app.mounts(), error);
    std::vector<std::string> names;
    for (const auto& sprite : lib.sprites) names.push_back(sprite.name + " " + sprite.file);
    // The order goes by file name across both mounts, not mount by mount: the app's menu.json
    // stands between the bundle's hud.json and meter.json. The text file adds nothing and causes
    // no error.
    EXPECT_EQ(names, (std::vector<std::string>{"btn_pause sprites/hud.json", "menu_bg sprites/menu.json",
                                               "needle sprites/meter.json"}))
        << error;
}

// A file may put its pictures on a named set of atlas pages; a set name is a short plain word.
TEST(SpriteLoader, AFilesPageSetGoesToEachOfItsSpritesABadNameIsAnError) {
    test::ContentDir dir;
    dir.write("sprites/fonts.json", fonts_json);
    // The set is named once, beside the sprite list, and both sprites must carry it. The other
    // file names no set, which shows that the value doesn't leak from one file into the next.
    dir.write("sprites/menu.json", R"({"pages": "menu", "sprites": [{"name": "bg", "size": [8, 8], "ops": []},
                                                                  {"name": "car", "size": [4, 4], "ops": []}]})");
    dir.write("sprites/hud.json", sprites_file(R"({"name": "needle", "size": [2, 2], "ops": []})"));
    std::string error;
    const SpriteLibrary lib = load_sprites(dir.mounts(), error);
    ASSERT_EQ(lib.sprites.size(), 3u) << error;
    EXPECT_EQ(lib.find("bg")->pages, "menu");
    EXPECT_EQ(lib.find("car")->pages, "menu");
    EXPECT_EQ(lib.find("needle")->pages, "") << "the main pages";

    // Among the refused values are a path, a name with a space, a number where a string belongs,
    // and a name of 33 characters.
    for (const char* bad : {R"("")", R"("../menu")", R"("a b")", R"(7)", R"("abcdefghijklmnopqrstuvwxyz0123456")"}) {
        test::ContentDir broken;
        broken.write("sprites/fonts.json", fonts_json);
        broken.write("sprites/menu.json", std::string(R"({"pages": )") + bad + R"(, "sprites": []})");
        EXPECT_TRUE(load_sprites(broken.mounts(), error).sprites.empty()) << bad;
        EXPECT_NE(error.find("menu.json: pages: "), std::string::npos) << bad << ": " << error;
    }
}

// The game's own content: every sprite the race UI names exists, in both languages where
// the language switch asks for it.
TEST(SpriteContent, EverySpriteTheRaceUiNamesIsDefined) {
    std::string error;
    const SpriteLibrary lib = load_sprites(test::game_content(), error);
    ASSERT_FALSE(lib.sprites.empty()) << error;
    // Holds picture names and not sprite names, so an Arabic image that the UI asks for is only
    // found if its sprite has a bilingual text.
    std::set<std::string> pictures;
    for (const auto& p : lib.pictures()) pictures.insert(p.name);

    std::set<std::string> named;
    // Walks the whole JSON tree and gathers names by key, wherever the key stands. It is a
    // std::function captured by reference because a plain lambda can't call itself by name.
    std::function<void(const nlohmann::json&)> collect = [&](const nlohmann::json& j) {
        if (j.is_object()) {
            for (const auto& [key, v] : j.items()) {
                // rfind with position 0 tests for a prefix, so any key that starts with "needle"
                // counts, while "_indicator" may stand anywhere in the key. Strings that contain a
                // slash are left out.
                if ((key == "sprite" || key.rfind("needle", 0) == 0 || key.find("_indicator") != std::string::npos) &&
                    v.is_string() && !v.get<std::string>().empty() && v.get<std::string>().find('/') == std::string::npos)
                    named.insert(v.get<std::string>());
                // These keys hold lists of names. Every element is taken unfiltered, and one that
                // isn't a string throws and fails the test.
                if (key == "English_images" || key == "Arabic_images" || key == "imagesOfFinish")
                    for (const auto& s : v) named.insert(s.get<std::string>());
                collect(v);
            }
        } else if (j.is_array()) {
            for (const auto& v : j) collect(v);
        }
    };
    std::ifstream in(std::string(DRAGRACE_GAMEPLAY_DIR) + "/prefabs/ui/race_ui.json");
    collect(nlohmann::json::parse(in));
    // Guards the loop below, which would pass without checking anything if the keys in the prefab
    // changed and nothing were collected.
    EXPECT_GT(named.size(), 40u);
    for (const std::string& name : named) EXPECT_TRUE(pictures.contains(name)) << "no sprite picture '" << name << "'";
}

}  // namespace
}  // namespace engine
