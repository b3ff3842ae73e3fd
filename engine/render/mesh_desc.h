#pragma once
// MeshDesc: the few numbers a shape is built from on the CPU. Equal descriptions share one
// uploaded mesh. Sizes are the shape's extents in metres, centred on the origin of mesh space:
//   box       size.x × size.y × size.z, edges rounded by `bevel` metres (0: sharp)
//   cylinder  `size` along `axis` is its length, the other two are its diameters
//   sphere    an ellipsoid filling `size`
//   capsule   along `axis`: a cylinder with round ends, as long as `size` along it
//   quad      size.x × size.z, flat, facing up (+y); size.y is ignored
//   wedge     a bottom of size.x × size.z, a top `size.y` above it scaled by `taper` (x, z)
//             and moved `shear` metres along z (taper (1, 0): a ramp, a windscreen)
// `segments` is how many sides a round shape has (3..64).

#include "engine/math/vec.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

enum class MeshShape { box, cylinder, sphere, capsule, quad, wedge };
constexpr std::array<std::pair<MeshShape, std::string_view>, 6> enum_entries(MeshShape) {
    return {{{MeshShape::box, "box"},
             {MeshShape::cylinder, "cylinder"},
             {MeshShape::sphere, "sphere"},
             {MeshShape::capsule, "capsule"},
             {MeshShape::quad, "quad"},
             {MeshShape::wedge, "wedge"}}};
}

enum class MeshAxis { x, y, z };
constexpr std::array<std::pair<MeshAxis, std::string_view>, 3> enum_entries(MeshAxis) {
    return {{{MeshAxis::x, "x"}, {MeshAxis::y, "y"}, {MeshAxis::z, "z"}}};
}

struct MeshDesc {
    MeshShape shape = MeshShape::box;
    Vec3 size = Vec3::one();
    MeshAxis axis = MeshAxis::y;
    float bevel = 0;
    int segments = 16;
    Vec2 taper{1, 0};
    float shear = 0;

    // Everything that changes the geometry, for the mesh cache.
    using Key = std::array<float, 11>;
    Key key() const;
};

struct MeshVertex {
    Vec3 position;
    Vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;  // triangles, front faces wound as the GL side expects
    Vec3 min, max;                       // bounds of the vertices
};

// Builds the shape. Out-of-range numbers are clamped (negative sizes count as their size,
// segments to 3..64, a bevel to half the smallest side), so any description gives a mesh.
[[nodiscard]] MeshData build_mesh(const MeshDesc& desc);

}  // namespace engine
