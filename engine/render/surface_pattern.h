#pragma once
// SurfacePattern: a procedural paint job, worked out per pixel from the point and normal in
// mesh space (metres), between a surface's `color` and `color2`. `pattern_size` scales it.
//   none        plain `color`
//   road        asphalt grain with solid edge lines and a dashed centre line in `color2`
//   checker     squares of `pattern_size` on the face's own plane
//   stripe      a band `pattern_size` wide down the middle (x = 0) of every face but the sides
//   bands       alternate colours every `pattern_size` metres along z
//   spokes      a wheel rim: five spokes of `color` with gaps of `color2` on the round faces
//   grass       mottled grass with mowing stripes `pattern_size` long across the track
//   crowd       a grid of people (a head and shirt in each cell of `pattern_size`)
//   windows     a lit building front: rows of windows in `color2`
//   glow        a soft round glow fading to nothing at the edge (decals)
//   blob        a soft dark patch filling the rectangle (decal shadows)
//   tire_marks  two dark rubber streaks along z, fading at both ends (decals)

#include <array>
#include <string_view>
#include <utility>

namespace engine {

enum class SurfacePattern { none, road, checker, stripe, bands, spokes, grass, crowd, windows, glow, blob, tire_marks };
constexpr std::array<std::pair<SurfacePattern, std::string_view>, 12> enum_entries(SurfacePattern) {
    return {{{SurfacePattern::none, "none"},
             {SurfacePattern::road, "road"},
             {SurfacePattern::checker, "checker"},
             {SurfacePattern::stripe, "stripe"},
             {SurfacePattern::bands, "bands"},
             {SurfacePattern::spokes, "spokes"},
             {SurfacePattern::grass, "grass"},
             {SurfacePattern::crowd, "crowd"},
             {SurfacePattern::windows, "windows"},
             {SurfacePattern::glow, "glow"},
             {SurfacePattern::blob, "blob"},
             {SurfacePattern::tire_marks, "tire_marks"}}};
}

}  // namespace engine
