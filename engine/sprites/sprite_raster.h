#pragma once
// Painting one sprite definition into pixels, in one language.

#include "engine/sprites/raster_image.h"
#include "engine/sprites/sprite_def.h"
#include "engine/text/font_library.h"

#include <optional>
#include <string>

namespace engine {

// Null, with the reason naming the sprite's file and name, when a font cannot be opened or
// a text cannot be shaped.
[[nodiscard]] std::optional<Bitmap> rasterize_sprite(const SpriteDef& sprite, Language language, FontLibrary& fonts,
                                                     std::string& error);

// The same picture written into `to` (rows from the top, `row_bytes` apart), painted in
// `scratch`, whose memory the next picture reuses: a painter of many pictures allocates
// once. False, with the reason, as above.
[[nodiscard]] bool rasterize_sprite_into(const SpriteDef& sprite, Language language, FontLibrary& fonts,
                                         std::vector<float>& scratch, std::uint8_t* to, std::size_t row_bytes,
                                         std::string& error);

}  // namespace engine
