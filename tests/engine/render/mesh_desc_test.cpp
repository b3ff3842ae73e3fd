// Shapes built on the CPU: sizes, normals, winding, clamping.

#include "engine/render/mesh_desc.h"

#include <gtest/gtest.h>

#include <cmath>

namespace engine {
namespace {

struct ShapeCase {
    const char* name;
    MeshDesc desc;
    std::size_t vertices;  // 0: not checked
    std::size_t triangles;
};

class Shapes : public testing::TestWithParam<ShapeCase> {};

// Every shape fills its size, has unit normals, and winds each triangle with its normals
// (what back-face culling relies on).
TEST_P(Shapes, FillTheirSizeWithOutwardFacingTriangles) {
    const ShapeCase& c = GetParam();
    const MeshData mesh = build_mesh(c.desc);
    // With no indices the triangle loop below would pass without checking anything.
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    if (c.vertices) {
        EXPECT_EQ(mesh.vertices.size(), c.vertices);
    }
    if (c.triangles) {
        EXPECT_EQ(mesh.indices.size() / 3, c.triangles);
    }
    const Vec3 h = c.desc.size / 2;
    // A quad lies flat in the XZ plane, so both its y bounds are zero whatever size.y says.
    const float flat_y = c.desc.shape == MeshShape::quad ? 0 : h.y;
    EXPECT_NEAR(mesh.max.x, h.x, 1e-4f);
    EXPECT_NEAR(mesh.min.x, -h.x, 1e-4f);
    EXPECT_NEAR(mesh.max.y, flat_y, 1e-4f);
    EXPECT_NEAR(mesh.min.y, -flat_y, 1e-4f);
    EXPECT_NEAR(mesh.max.z, h.z, 1e-4f);
    EXPECT_NEAR(mesh.min.z, -h.z, 1e-4f);
    for (const MeshVertex& v : mesh.vertices) EXPECT_NEAR(length(v.normal), 1, 1e-4f);
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        const MeshVertex& a = mesh.vertices[mesh.indices[i]];
        const MeshVertex& b = mesh.vertices[mesh.indices[i + 1]];
        const MeshVertex& d = mesh.vertices[mesh.indices[i + 2]];
        const Vec3 face = cross(b.position - a.position, d.position - a.position);
        // The cross product points along the normals only if the winding agrees. Requiring more
        // than zero also rejects triangles without area.
        EXPECT_GT(dot(face, a.normal + b.normal + d.normal), 0) << "triangle " << i / 3;
        // Outward: from the middle of the shape to the face (all these shapes are convex).
        EXPECT_GE(dot(face, (a.position + b.position + d.position) / 3), -1e-5f) << "triangle " << i / 3;
    }
}

// The plain box has four vertices on each of six sides, since a corner needs a separate normal per
// side: 24 vertices and 12 triangles. The rounded box has 100 vertices and 81 cells of two
// triangles per side, so 600 vertices and 972 triangles.
INSTANTIATE_TEST_SUITE_P(
    Render, Shapes,
    testing::Values(ShapeCase{"box", {MeshShape::box, {2, 1, 4}}, 24, 12},
                    ShapeCase{"rounded_box", {MeshShape::box, {1.7f, 0.6f, 3.9f}, MeshAxis::y, 0.12f, 16}, 6 * 100, 6 * 81 * 2},
                    ShapeCase{"cylinder_x", {MeshShape::cylinder, {0.25f, 0.66f, 0.66f}, MeshAxis::x, 0, 20}, 2 * 21 + 2 * 22, 40 + 40},
                    ShapeCase{"cylinder_y", {MeshShape::cylinder, {0.2f, 6, 0.2f}, MeshAxis::y, 0, 8}, 0, 0},
                    ShapeCase{"sphere", {MeshShape::sphere, {0.3f, 0.35f, 0.3f}, MeshAxis::y, 0, 12}, 0, 0},
                    ShapeCase{"capsule", {MeshShape::capsule, {0.5f, 1.6f, 0.5f}, MeshAxis::y, 0, 12}, 0, 0},
                    ShapeCase{"quad", {MeshShape::quad, {11, 0, 1040}}, 4, 2},
                    ShapeCase{"ramp", {MeshShape::wedge, {1.5f, 0.5f, 1.2f}, MeshAxis::y, 0, 16, {1, 0}, -0.6f}, 0, 8}),
    [](const testing::TestParamInfo<ShapeCase>& shape) { return std::string(shape.param.name); });

TEST(MeshDesc, OutOfRangeNumbersStillGiveAMesh) {
    MeshDesc desc{MeshShape::cylinder, {-1, 2, 1}, MeshAxis::y, 0, 1};  // negative size, 1 segment
    const MeshData mesh = build_mesh(desc);
    EXPECT_NEAR(mesh.max.y, 1, 1e-4f);
    EXPECT_NEAR(mesh.max.x, 0.5f, 0.1f);  // a triangle's corner reaches the radius
    // Each of the three sides takes two triangles, 6 in all, and the two caps account for the
    // other 6.
    EXPECT_EQ(mesh.indices.size() / 3, 3u * 2 + 3u * 2);  // clamped to 3 sides
    desc = {MeshShape::box, {1, 1, 1}, MeshAxis::y, 5};   // a bevel larger than the box
    // The bevel must be limited to what fits, or the box would outgrow its half height of 0.5.
    EXPECT_NEAR(build_mesh(desc).max.y, 0.5f, 1e-4f);
}

// Equal descriptions must share a key, and a change of bevel or shape alone must alter it;
// otherwise a lookup by key could return the wrong mesh.
TEST(MeshDesc, KeysTellGeometryApart) {
    const MeshDesc a{MeshShape::box, {1, 2, 3}};
    MeshDesc b = a;
    EXPECT_EQ(a.key(), b.key());
    b.bevel = 0.1f;
    EXPECT_NE(a.key(), b.key());
    // Resetting b undoes the bevel, so the next comparison differs in shape only.
    b = a;
    b.shape = MeshShape::sphere;
    EXPECT_NE(a.key(), b.key());
}

}  // namespace
}  // namespace engine
