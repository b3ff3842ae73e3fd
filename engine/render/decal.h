#pragma once
// Decal: a flat patch of paint drawn just above the ground (the road, the grass) under its
// object: blended, never hiding what stands on it, hidden by what stands in front of it.
// Tire marks, the glow under a car, blob shadows, start and finish lines. The patch lies in
// the object's x-z plane, `size.x` across and `size.y` along z. With `on_ground` it is laid
// at the world height `ground_height` below wherever its object is (a car's shadow follows
// the car but stays on the road). Headless runs keep the values only.
//
//   { "type": "Decal", "size": [2.2, 4.6], "pattern": "blob", "color": "#00000099",
//     "on_ground": true }

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"
#include "engine/render/surface_pattern.h"

namespace engine {

enum class DecalBlend { alpha, additive };
constexpr std::array<std::pair<DecalBlend, std::string_view>, 2> enum_entries(DecalBlend) {
    return {{{DecalBlend::alpha, "alpha"}, {DecalBlend::additive, "additive"}}};
}

class Decal : public Component {
public:
    static constexpr std::string_view class_name = "Decal";
    static void describe(ClassBuilder<Decal>& c) {
        c.field("size", &Decal::size)
            .field("color", &Decal::color)
            .field("color2", &Decal::color2)
            .field("pattern", &Decal::pattern)
            .field("pattern_size", &Decal::pattern_size)
            .field("blend", &Decal::blend)
            .field("on_ground", &Decal::on_ground)
            .field("ground_height", &Decal::ground_height);
    }

    Vec2 size = Vec2::one();  // m across (x) and along (z)
    Color color{0, 0, 0, 0.5f};
    Color color2 = Color::clear();
    SurfacePattern pattern = SurfacePattern::blob;
    float pattern_size = 1;  // m
    DecalBlend blend = DecalBlend::alpha;
    bool on_ground = false;
    float ground_height = 0;  // m, world height of the ground for `on_ground`
};

}  // namespace engine
