#pragma once
// The UI's one GLES 3.0 program and its vertex format. A vertex carries its screen position,
// its texture coordinate, where it lies across its image's rectangle (0..1, for fills) and
// what to draw: an atlas texel, glyph coverage or the plain colour, cut by the image's fill.

#include <cstdint>
#include <string>

namespace engine {

struct UiVertex {
    float x, y;              // screen pixels, y up
    float u, v;              // texture coordinate (atlas page or glyph cache)
    float local_x, local_y;  // across the image's rectangle, (0, 0) bottom left
    std::uint8_t rgba[4];    // tint, premultiplied
    float mode;              // 0 atlas texel, 1 glyph coverage, 2 plain colour
    float fill_method;       // 0 none, 1 horizontal, 2 vertical, 3 radial360
    float fill_amount;       // 0..1
    float fill_flags;        // origin (FillOrigin) + 4 when clockwise
};

struct UiProgram {
    unsigned program = 0;
    int screen = -1, page = -1, glyphs = -1;  // uniform locations
};

// Compiles and links the program. False, with the GL log, on failure.
[[nodiscard]] bool make_ui_program(UiProgram& out, std::string& error);
// Sets the vertex attributes of the bound vertex array for UiVertex in the bound buffer.
void set_ui_vertex_layout();

}  // namespace engine
