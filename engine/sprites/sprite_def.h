#pragma once
// Sprite definitions: the plain data that content/sprites/*.json describes (the file format
// is at the top of sprite_loader.h). A sprite is a pixel size and drawing operations,
// painted in order over a transparent picture.
//
// Coordinates are pixels from the sprite's bottom-left corner, y up, as on the canvas;
// angles are degrees counter-clockwise from +x (3 o'clock).

#include "engine/math/color.h"
#include "engine/math/vec.h"

#include <string>
#include <variant>
#include <vector>

namespace engine {

struct ColorStop {
    float at = 0;  // 0..1 along the gradient
    Color color;
};

// A solid colour, or a gradient: linear from `from` to `to`, or radial from `from` out to
// `radius`. Stops are in order of `at`.
struct Paint {
    enum class Kind { solid, linear, radial };
    Kind kind = Kind::solid;
    Color color = Color::white();
    Vec2 from, to;
    float radius = 0;
    std::vector<ColorStop> stops;
};

// Every shape is filled, or stroked along its edge with `stroke` pixels (centred on it).
struct RectOp {
    Vec2 min, size;
    float radius = 0;  // rounded corners
};
struct CircleOp {
    Vec2 center;
    float radius = 0;
};
// A band `width` wide centred on `radius`, swept counter-clockwise from `from` to `to`.
struct ArcOp {
    Vec2 center;
    float radius = 0, width = 1;
    float from = 0, to = 360;
};
// `count` radial marks evenly from angle `from` to `to` (both ends included), from `inner`
// to `outer` radius, `width` pixels wide.
struct TicksOp {
    Vec2 center;
    float inner = 0, outer = 0, width = 1;
    float from = 0, to = 0;
    int count = 2;
};
struct PolygonOp {
    std::vector<Vec2> points;  // either winding; even-odd inside
};

enum class TextAlign { left, center, right };

// Text fitted inside `rect`: centred vertically on its ink, aligned across, shrunk to fit
// the width. Bilingual text (`english` and `arabic`) makes the sprite a language pair;
// `neutral` text (digits, symbols) is the same in both.
struct TextOp {
    std::string neutral, english, arabic;
    std::string font, font_arabic;  // font names (fonts.json); the Arabic one defaults to `font`
    float size = 32;                // pixels
    Vec2 min, size_box;             // the rectangle
    TextAlign align = TextAlign::center;
    float outline = 0;              // pixels of border round each glyph, painted first
    Color outline_color = Color::black();
    bool bilingual() const { return !english.empty() || !arabic.empty(); }
};

struct DrawOp {
    std::variant<RectOp, CircleOp, ArcOp, TicksOp, PolygonOp, TextOp> shape;
    Paint paint;
    float stroke = 0;  // 0: filled
};

struct SpriteDef {
    std::string name;
    std::string file;  // where it was defined, for messages
    int width = 0, height = 0;
    std::vector<DrawOp> ops;
    // The set of atlas pages its pictures go on (its file's "pages"): empty for the main
    // pages, on the GPU from the start; a named set's pages go there when first drawn from.
    std::string pages = {};
    // Any bilingual text: the sprite yields an English and an Arabic picture.
    bool bilingual() const;
};

enum class Language { english, arabic };

// The atlas name of a sprite's picture in a language: the sprite's own name in English,
// "<name>.ar" in Arabic for a bilingual sprite (a shape-only sprite has one picture).
std::string picture_name(const SpriteDef& sprite, Language language);
inline constexpr std::string_view arabic_suffix = ".ar";

}  // namespace engine
