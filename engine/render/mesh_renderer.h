#pragma once
// MeshRenderer: draws a shape built from its description (mesh_desc.h) with its object's
// world transform, lit by the scene's Environment. One object may draw a row of copies
// (`repeat` of them, each `repeat_step` further in the object's space): a line of lamp posts
// is one object. Headless runs keep the values only.
//
//   { "type": "MeshRenderer", "shape": "box", "size": [1.7, 0.6, 3.9], "bevel": 0.12,
//     "color": "#2f6fd6", "pattern": "stripe", "color2": "#ffffff", "pattern_size": 0.35,
//     "gloss": 0.8 }

#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/render/mesh_desc.h"
#include "engine/render/surface_pattern.h"

namespace engine {

class MeshRenderer : public Component {
public:
    static constexpr std::string_view class_name = "MeshRenderer";
    static void describe(ClassBuilder<MeshRenderer>& c) {
        c.field("shape", &MeshRenderer::shape)
            .field("size", &MeshRenderer::size)
            .field("center", &MeshRenderer::center)
            .field("axis", &MeshRenderer::axis)
            .field("bevel", &MeshRenderer::bevel)
            .field("segments", &MeshRenderer::segments)
            .field("taper", &MeshRenderer::taper)
            .field("shear", &MeshRenderer::shear)
            .field("color", &MeshRenderer::color)
            .field("color2", &MeshRenderer::color2)
            .field("pattern", &MeshRenderer::pattern)
            .field("pattern_size", &MeshRenderer::pattern_size)
            .field("emission", &MeshRenderer::emission)
            .field("gloss", &MeshRenderer::gloss)
            .field("repeat", &MeshRenderer::repeat)
            .field("repeat_step", &MeshRenderer::repeat_step)
            .field("variation", &MeshRenderer::variation);
    }

    // Geometry (see MeshDesc).
    MeshShape shape = MeshShape::box;
    Vec3 size = Vec3::one();  // m
    Vec3 center;              // where the shape's middle sits in the object's space, m
    MeshAxis axis = MeshAxis::y;
    float bevel = 0;  // m
    int segments = 16;
    Vec2 taper{1, 0};
    float shear = 0;  // m

    // Look.
    Color color = Color::white();
    Color color2 = Color::black();
    SurfacePattern pattern = SurfacePattern::none;
    float pattern_size = 1;  // m
    float emission = 0;      // 0 lit .. 1 glows in its own colour (lamps, lights, screens)
    float gloss = 0;         // 0 matt .. 1 polished paint (highlight and sky reflection)

    int repeat = 1;
    Vec3 repeat_step;      // m between copies, in the object's space
    float variation = 0;   // 0..1: how much each copy's colour differs (a crowd)

    MeshDesc mesh() const { return {shape, size, axis, bevel, segments, taper, shear}; }
};

}  // namespace engine
