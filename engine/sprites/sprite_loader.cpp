/*
 * Turns parsed JSON into sprite definitions, checking each value as it is read. Field pairs a
 * value with its path in the document, and the builders, from add_sprites down through sprite_def
 * and draw_op to paint, read through it. The first bad value throws a LoadError, which the two
 * public functions catch and turn into an error text that names the file. Fonts must be in the
 * library before sprites are added, because each text's font names are checked against them.
 */
#include "engine/sprites/sprite_loader.h"

#include "engine/core/input_limits.h"
#include "engine/core/value.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

namespace engine {

namespace {

// Numbers past these are mistakes, and painting them would overflow the pixel arithmetic.
constexpr double max_coordinate = 100000;  // pixels, either way
constexpr double max_text_size = 1024;     // pixels
constexpr double max_outline = 256;        // pixels
constexpr std::size_t max_count = 1000;    // ticks, polygon points, stops, ops of one sprite
constexpr std::size_t max_page_set_name = 32;

// Thrown inside the loader only, caught in load_sprites.
struct LoadError {
    std::string message;
};

// Where a value sits, for messages: "ops[2].color".
class Field {
public:
    // The value is held by reference, so the document must outlive every Field made from it.
    Field(std::string prefix, const Value& value) : prefix_(std::move(prefix)), value_(value) {}
    [[noreturn]] void fail(const std::string& what) const { throw LoadError{prefix_ + ": " + what}; }
    const Value& value() const { return value_; }
    bool has(const char* key) const { return value_.find(key) != nullptr; }
    Field at(const char* key) const {
        const Value* v = value_.find(key);
        if (!v) throw LoadError{join(key) + ": missing"};
        return {join(key), *v};
    }
    Field item(std::size_t i) const { return {prefix_ + "[" + std::to_string(i) + "]", value_.as_array().at(i)}; }
    // With an empty prefix the key stands alone, so a key of the root reads "pages" and not
    // ".pages".
    std::string join(const char* key) const { return prefix_.empty() ? key : prefix_ + "." + key; }

    // Any number is within ±max_coordinate, which bounds every float a sprite holds.
    float number() const {
        if (!value_.is_number()) fail("expected a number");
        const double d = value_.as_number();
        // Written as a negated <= so that NaN, which fails every comparison, is refused as well.
        if (!(std::fabs(d) <= max_coordinate))
            fail("expected a number from -" + std::to_string(int(max_coordinate)) + " to " +
                 std::to_string(int(max_coordinate)) + ", found " + limits::shorten(to_json(value_)));
        return float(d);
    }
    float number_in(float lo, float hi) const {
        const float f = number();
        // NaN would slip through both comparisons, but number() has already refused it.
        if (f < lo || f > hi) fail("expected a number from " + trim(lo) + " to " + trim(hi) + ", found " + trim(f));
        return f;
    }
    std::string string() const {
        if (!value_.is_string()) fail("expected a string");
        return value_.as_string();
    }
    // With `want` at 0 any length up to max_count passes, an empty array included, so callers that
    // need a minimum check the returned size themselves. With `want` set, item() can then be
    // called for each index below it.
    std::size_t array(std::size_t want = 0) const {
        if (!value_.is_array() || (want && value_.as_array().size() != want))
            fail(want ? "expected an array of " + std::to_string(want) + " numbers" : "expected an array");
        if (value_.as_array().size() > max_count)
            fail("more than " + std::to_string(max_count) + " items");
        return value_.as_array().size();
    }
    Vec2 vec2() const {
        array(2);
        return {item(0).number(), item(1).number()};
    }
    Color color() const {
        const auto c = from_hex(string());
        if (!c) fail("bad colour '" + limits::shorten(string()) + "' (want #RRGGBB or #RRGGBBAA)");
        return *c;
    }
    float number_or(const char* key, float fallback) const { return has(key) ? at(key).number() : fallback; }

private:
    // std::to_string writes six decimals, so 256 arrives as "256.000000" and loses its zeros and
    // then its point. The loop ends once the point is gone, which keeps the zeros of a whole
    // number: 100 stays "100", and 0.5 becomes "0.5".
    static std::string trim(float f) {
        std::string t = std::to_string(f);
        while (t.find('.') != std::string::npos && (t.back() == '0' || t.back() == '.')) t.pop_back();
        return t;
    }
    std::string prefix_;
    const Value& value_;
};

// A stop is either a bare colour or an [at, colour] pair, decided item by item. A bare one takes
// its place from its index: of three stops, they sit at 0, 0.5 and 1. The minimum of two also
// keeps n - 1 from being zero in that division.
std::vector<ColorStop> stops(const Field& f) {
    const std::size_t n = f.array();
    if (n < 2) f.fail("a gradient needs at least two stops");
    std::vector<ColorStop> out;
    for (std::size_t i = 0; i < n; ++i) {
        const Field s = f.item(i);
        if (s.value().is_array()) {
            s.array(2);
            out.push_back({s.item(0).number(), s.item(1).color()});
        } else {
            out.push_back({float(i) / float(n - 1), s.color()});
        }
    }
    return out;
}

// The first key found wins: "gradient", then "radial", then "color". With `needed` set and none of
// them present, the lookup of "color" fails as missing; without it, the Paint's default white
// stands.
Paint paint(const Field& op, bool needed) {
    Paint p;
    if (op.has("gradient")) {
        const Field g = op.at("gradient");
        p.kind = Paint::Kind::linear;
        p.from = g.at("from").vec2();
        p.to = g.at("to").vec2();
        p.stops = stops(g.at("stops"));
    } else if (op.has("radial")) {
        const Field g = op.at("radial");
        p.kind = Paint::Kind::radial;
        p.from = g.at("center").vec2();
        p.radius = g.at("radius").number();
        p.stops = stops(g.at("stops"));
    } else if (op.has("color") || needed) {
        p.color = op.at("color").color();
    }
    return p;
}

TextAlign alignment(const Field& f) {
    const std::string a = f.string();
    if (a == "left") return TextAlign::left;
    if (a == "center") return TextAlign::center;
    if (a == "right") return TextAlign::right;
    // fail() never returns, so this path needs no return value.
    f.fail("unknown alignment '" + limits::shorten(a) + "' (left, center or right)");
}

TextOp text_op(const Field& op, const SpriteDef& sprite, const std::set<std::string, std::less<>>& fonts) {
    TextOp t;
    if (op.has("text")) t.neutral = op.at("text").string();
    if (op.has("en")) t.english = op.at("en").string();
    if (op.has("ar")) t.arabic = op.at("ar").string();
    // Exactly one of the two forms must be present. Neither gives true == true and both give false
    // == false, so each of those fails; a lone "text" gives false == true and passes. An empty
    // string counts the same as an absent key.
    if (t.neutral.empty() == !t.bilingual()) op.fail("a text needs either \"text\" or both \"en\" and \"ar\"");
    for (const char* key : {"text", "en", "ar"}) {
        const std::string written = op.has(key) ? op.at(key).string() : "";
        if (!written.empty() && written.find_first_not_of(" \t\n\r\f\v") == std::string::npos)
            op.at(key).fail("a text of only spaces shows nothing");
    }
    // One language alone already makes bilingual() true and so passes the first check; this one
    // catches it and names the key that is missing.
    if (t.bilingual() && (t.english.empty() || t.arabic.empty()))
        op.fail(std::string("a bilingual text needs both \"en\" and \"ar\" (") + (t.english.empty() ? "en" : "ar") +
                " is missing)");
    // Looks the name up while loading, so an unknown font is reported at its own field instead of
    // when the sprite is painted.
    const auto font = [&](const char* key) {
        const Field f = op.at(key);
        std::string name = f.string();
        if (!fonts.contains(name)) f.fail("unknown font '" + limits::shorten(name) + "' (fonts.json has no such font)");
        return name;
    };
    t.font = font("font");
    t.font_arabic = op.has("font_ar") ? font("font_ar") : t.font;
    t.size = op.at("size").number();
    // Must stay above zero: draw_text divides by this size when it scales the outline of shrunk
    // text.
    if (t.size <= 0) op.at("size").fail("must be positive");
    if (t.size > max_text_size) op.at("size").fail("at most " + std::to_string(int(max_text_size)) + " pixels");
    if (op.has("rect")) {
        const Field r = op.at("rect");
        r.array(4);
        t.min = {r.item(0).number(), r.item(1).number()};
        t.size_box = {r.item(2).number(), r.item(3).number()};
    } else {
        // Without a "rect" the box is the whole sprite, which relies on sprite_def having set the
        // width and height before it reads the ops.
        t.size_box = {float(sprite.width), float(sprite.height)};
    }
    if (op.has("align")) t.align = alignment(op.at("align"));
    t.outline = op.has("outline") ? op.at("outline").number_in(0, max_outline) : 0;
    if (op.has("outline_color")) t.outline_color = op.at("outline_color").color();
    return t;
}

// Builds one operation: the kind picks which keys are required, and the paint is read the same way
// for every kind. Keys that the chosen kind does not use are not reported.
DrawOp draw_op(const Field& op, const SpriteDef& sprite, const std::set<std::string, std::less<>>& fonts) {
    if (!op.value().is_object()) op.fail("expected an object");
    // Kept as a Field so that an unknown kind is reported at "op" and not at the whole operation.
    const Field kind_field = op.at("op");
    const std::string kind = kind_field.string();
    DrawOp d;
    d.stroke = op.has("stroke") ? op.at("stroke").number_in(0, float(max_coordinate)) : 0;
    if (kind == "rect") {
        const Field r = op.at("rect");
        // The length is checked before the items are taken, so a short array gets a clear message
        // instead of an index out of range.
        r.array(4);
        d.shape = RectOp{{r.item(0).number(), r.item(1).number()}, {r.item(2).number(), r.item(3).number()},
                         op.number_or("radius", 0)};
    } else if (kind == "circle") {
        d.shape = CircleOp{op.at("center").vec2(), op.at("radius").number()};
    } else if (kind == "arc") {
        d.shape = ArcOp{op.at("center").vec2(), op.at("radius").number(), op.at("width").number(),
                        op.at("from").number(), op.at("to").number()};
    } else if (kind == "ticks") {
        const Field count = op.at("count");
        // Checked before the conversion to int below, which drops a fraction: 2.7 becomes 2 marks,
        // and since the value is at least 1 the result is too.
        if (count.number() < 1 || count.number() > float(max_count))
            count.fail("must be 1 to " + std::to_string(max_count));
        d.shape = TicksOp{op.at("center").vec2(), op.at("inner").number(), op.at("outer").number(),
                          op.at("width").number(), op.at("from").number(), op.at("to").number(),
                          int(count.number())};
    } else if (kind == "polygon") {
        const Field pts = op.at("points");
        PolygonOp p;
        // array() caps the number of points at max_count, and vec2() requires each one to be a
        // pair of numbers.
        for (std::size_t i = 0, n = pts.array(); i < n; ++i) p.points.push_back(pts.item(i).vec2());
        if (p.points.size() < 3) pts.fail("a polygon needs at least three points");
        d.shape = std::move(p);
    } else if (kind == "text") {
        d.shape = text_op(op, sprite, fonts);
    } else {
        kind_field.fail("unknown op '" + limits::shorten(kind) + "' (rect, circle, arc, ticks, polygon or text)");
    }
    // Read last, so a fault in the shape is reported before one in its paint. Passing true makes a
    // colour or gradient compulsory.
    d.paint = paint(op, true);
    return d;
}

SpriteDef sprite_def(const Field& f, const std::string& file, const std::set<std::string, std::less<>>& fonts) {
    SpriteDef s;
    s.file = file;
    // Read outside the try block: until the name is known, an error can only be placed by its
    // path, such as "sprites[3].name".
    s.name = f.at("name").string();
    if (s.name.empty()) f.at("name").fail("empty name");
    try {
        const Field size = f.at("size");
        const Vec2 wh = size.vec2();
        if (wh.x < 1 || wh.y < 1 || wh.x > 2048 || wh.y > 2048) size.fail("each side must be 1..2048 pixels");
        // The fraction is dropped, so a side of 80.5 gives 80 pixels; the check above keeps the
        // result between 1 and 2048. Both sides must be set before the ops are read, because a
        // text without a "rect" takes its box from them.
        s.width = int(wh.x);
        s.height = int(wh.y);
        const Field ops = f.at("ops");
        for (std::size_t i = 0, n = ops.array(); i < n; ++i) s.ops.push_back(draw_op(ops.item(i), s, fonts));
    } catch (const LoadError& e) {
        // Puts the sprite's name in front of the path, giving for example "sprite 'btn_pause':
        // sprites[0].ops[2].color: missing".
        throw LoadError{"sprite '" + limits::shorten(s.name) + "': " + e.message};
    }
    return s;
}

// Turns a failed read into a LoadError, so load_sprites handles it in the same place as a bad
// value.
Value read_json(const ContentMounts& content, const std::string& file) {
    std::string error;
    auto doc = content.read_json(file, error);
    if (!doc) throw LoadError{error};
    return std::move(*doc);
}

// Fills the fonts and the label font. "file" is required, while "package" and "fallback" are left
// empty when absent.
void read_fonts(const Value& doc, SpriteLibrary& library) {
    const Field root("", doc);
    const Field fonts = root.at("fonts");
    if (!fonts.value().is_object()) fonts.fail("expected an object of fonts by name");
    for (const auto& [name, entry] : fonts.value().as_object()) {
        const Field f("fonts." + name, entry);
        library.fonts.push_back({name, f.at("file").string(), f.has("package") ? f.at("package").string() : "",
                                 f.has("fallback") ? f.at("fallback").string() : ""});
    }
    // Done only once every font is in the list, so a fallback may name a font that comes later in
    // the object.
    for (const FontEntry& f : library.fonts)
        if (!f.fallback.empty() && std::none_of(library.fonts.begin(), library.fonts.end(),
                                                [&](const FontEntry& o) { return o.name == f.fallback; }))
            throw LoadError{"fonts." + f.name + ".fallback: unknown font '" + f.fallback + "'"};
    const Field labels = root.at("labels");
    library.label_font = labels.string();
    if (std::none_of(library.fonts.begin(), library.fonts.end(),
                     [&](const FontEntry& o) { return o.name == library.label_font; }))
        labels.fail("unknown font '" + library.label_font + "'");
}

// Appends sprites one at a time, so a throw part way leaves the earlier ones of this file in the
// library; the callers cut them off or drop the whole library.
void add_sprites(const Value& doc, const std::string& file, SpriteLibrary& library) {
    std::set<std::string, std::less<>> fonts;
    for (const FontEntry& f : library.fonts) fonts.insert(f.name);
    std::set<std::string, std::less<>> names;
    // Starting from the sprites already loaded makes a name unique across all files, not just
    // within this one.
    for (const SpriteDef& s : library.sprites) names.insert(s.name);
    const Field root("", doc);
    std::string pages;
    if (root.has("pages")) {
        const Field set = root.at("pages");
        pages = set.string();
        const bool plain = std::all_of(pages.begin(), pages.end(), [](char c) {
            // std::isalnum is undefined for negative values, which a plain char can hold for bytes
            // beyond ASCII, hence the cast.
            return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-';
        });
        if (pages.empty() || pages.size() > max_page_set_name || !plain)
            set.fail("expected a name of 1 to " + std::to_string(max_page_set_name) +
                     " letters, digits, _ or -, found '" + limits::shorten(pages) + "'");
    }
    const Field sprites = root.at("sprites");
    for (std::size_t i = 0, n = sprites.array(); i < n; ++i) {
        SpriteDef s = sprite_def(sprites.item(i), file, fonts);
        // The set belongs to the file, so all its sprites share it; it stays empty when the file
        // names none.
        s.pages = pages;
        if (!names.insert(s.name).second) throw LoadError{"sprite '" + limits::shorten(s.name) + "': defined twice"};
        library.sprites.push_back(std::move(s));
    }
}

}  // namespace

bool add_sprite_file(const Value& document, const std::string& file, SpriteLibrary& library, std::string& error) {
    // add_sprites only appends to `sprites` and leaves the fonts alone, so cutting back to this
    // length restores the library after an error.
    const std::size_t before = library.sprites.size();
    try {
        add_sprites(document, file, library);
    } catch (const LoadError& e) {
        library.sprites.resize(before);
        error = file + ": " + e.message;
        return false;
    }
    return true;
}

SpriteLibrary load_sprites(const ContentMounts& content, std::string& error) {
    constexpr std::string_view fonts_file = "sprites/fonts.json";
    SpriteLibrary library;
    // The fonts first: sprites name them. A read error already names its file.
    std::string current;
    try {
        const Value fonts = read_json(content, std::string(fonts_file));
        current = fonts_file;
        read_fonts(fonts, library);
        for (const std::string& file : content.list("sprites")) {
            // The fonts file lies in the same folder and has been read above; taken as a sprite
            // file it would fail for want of "sprites".
            if (file == fonts_file || !file.ends_with(".json")) continue;
            // Cleared before each read and set again after it. Otherwise a failed read would be
            // reported under the name of the previous file.
            current.clear();
            const Value doc = read_json(content, file);
            current = file;
            add_sprites(doc, file, library);
        }
    } catch (const LoadError& e) {
        error = current.empty() ? e.message : current + ": " + e.message;
        // Sprites gathered before the error are dropped with the local library, so the caller
        // never gets a partial one.
        return {};
    }
    return library;
}

}  // namespace engine
