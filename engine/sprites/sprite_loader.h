#pragma once
// Loading sprite definitions from the content's sprites/ folder: every *.json file that any
// content mount lists there (a bundle's level sprites beside the app's own), each read from the
// first mount that holds it.
//
// sprites/fonts.json names the fonts (the files are the system's, not content):
//   { "fonts": { "sans": { "file": "/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf",
//                          "package": "fonts-noto-core", "fallback": "arabic" }, ... },
//     "labels": "sans" }                       // the font of live Text labels
// Every other *.json file holds sprites:
//   { "sprites": [ { "name": "btn_pause", "size": [80, 80], "ops": [ OP, ... ] }, ... ] }
// and may name the set of atlas pages its pictures go on, "pages": "menu" (letters, digits, _
// and -): the pages of a set that a scene does not draw from stay off the GPU (sprites drawn
// only in some scenes); with none, they go on the main pages.
// Coordinates are pixels from the sprite's bottom-left corner, y up; angles are degrees
// counter-clockwise from 3 o'clock. Each OP is one of
//   {"op": "rect",    "rect": [x, y, w, h], "radius": 12}
//   {"op": "circle",  "center": [x, y], "radius": 40}
//   {"op": "arc",     "center": [x, y], "radius": 120, "width": 10, "from": 45, "to": 135}
//                      (swept counter-clockwise from "from" to "to")
//   {"op": "ticks",   "center": [x, y], "inner": 100, "outer": 118, "width": 3,
//                      "from": 45, "to": 135, "count": 10}
//   {"op": "polygon", "points": [[x, y], ...]}
//   {"op": "text",    "en": "PERFECT!", "ar": "مثالي!"  (or "text": "3" for either language),
//                      "font": "sans", "font_ar": "kufi", "size": 64, "rect": [x, y, w, h],
//                      "align": "left" | "center" | "right", "outline": 4, "outline_color": "#000000"}
// with its paint: "color": "#RRGGBB[AA]", or
//   "gradient": {"from": [x, y], "to": [x, y], "stops": ["#..", "#..", ...]}   (linear), or
//   "radial": {"center": [x, y], "radius": r, "stops": [...]}
// and "stroke": W to outline the shape W pixels wide instead of filling it. Stops are evenly
// spaced, or [at, "#.."] pairs. A sprite with "en"/"ar" text gives two pictures: English
// under its name, Arabic under "<name>.ar"; any other sprite gives one.
//
// Errors name the file, the sprite and the field ("ops[2].color").

#include "engine/content/content_mounts.h"
#include "engine/core/value.h"
#include "engine/sprites/sprite_library.h"

#include <string>

namespace engine {

// The definitions of every file of sprites/ (sorted by file name). Empty library, with the
// reason naming the file, on the first error.
[[nodiscard]] SpriteLibrary load_sprites(const ContentMounts& content, std::string& error);

// Adds the sprites of one parsed sprite file to `library`, whose fonts are read already.
// False, with the reason naming `file`, leaving `library` as it was.
[[nodiscard]] bool add_sprite_file(const Value& document, const std::string& file, SpriteLibrary& library,
                                   std::string& error);

}  // namespace engine
