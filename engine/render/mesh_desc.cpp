/*
 * Generates indexed triangle meshes around the origin from a shape description. build_mesh halves
 * the size, limits the segment count and calls one shape function, which adds vertices and faces
 * to a Builder. Curved surfaces are grids of vertices joined by quads, while flat faces get
 * vertices of their own so that their edges stay sharp. Builder settles the winding triangle by
 * triangle, and takes the bounds last, from the finished vertices.
 */
#include "engine/render/mesh_desc.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace engine {

// Holds the raw fields, before build_mesh limits them, so segments of 64 and 100 give two keys
// though both build the same mesh.
MeshDesc::Key MeshDesc::key() const {
    return {float(int(shape)), size.x, size.y, size.z, float(int(axis)), bevel, float(segments), taper.x, taper.y,
            shear, 0};
}

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// Triangles are wound so that cross(b - a, c - a) points out of the surface, along the
// vertices' normals; every emitter goes through add_triangle, which enforces it.
class Builder {
public:
    MeshData data;

    // Indexes are 16 bits wide; the assert keeps the highest one at 65534.
    std::uint16_t vertex(Vec3 p, Vec3 n) {
        assert(data.vertices.size() < 65535);
        data.vertices.push_back({p, n});
        return std::uint16_t(data.vertices.size() - 1);
    }
    // The cross product's length is twice the area, so a triangle under about 5e-8 is dropped,
    // though its vertices stay. The sum of the three normals decides the outward side, and b and c
    // trade places when the face points against it.
    void triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        const Vec3 pa = data.vertices[a].position, pb = data.vertices[b].position, pc = data.vertices[c].position;
        const Vec3 face = cross(pb - pa, pc - pa);
        if (length_squared(face) < 1e-14f) return;  // degenerate (a pole, a zero taper)
        const Vec3 n = data.vertices[a].normal + data.vertices[b].normal + data.vertices[c].normal;
        if (dot(face, n) < 0) std::swap(b, c);
        data.indices.insert(data.indices.end(), {a, b, c});
    }
    void quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A flat face of four corners in order round its edge.
    void flat_quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward_hint) {
        // Corners on one line span no area, as when a and b coincide, so the quad's other half is
        // tried; if that fails too, the face is left out before any vertex is added.
        Vec3 n = normalized(cross(b - a, c - a));
        if (length_squared(n) < 1e-12f) n = normalized(cross(c - a, d - a));
        if (length_squared(n) < 1e-12f) return;
        // Only the normal is turned here; triangle() then reorders the corners to match it.
        if (dot(n, outward_hint) < 0) n = -n;
        quad(vertex(a, n), vertex(b, n), vertex(c, n), vertex(d, n));
    }
    void finish() {
        if (data.vertices.empty()) return;
        data.min = data.max = data.vertices.front().position;
        for (const MeshVertex& v : data.vertices) {
            data.min = {std::min(data.min.x, v.position.x), std::min(data.min.y, v.position.y),
                        std::min(data.min.z, v.position.z)};
            data.max = {std::max(data.max.x, v.position.x), std::max(data.max.y, v.position.y),
                        std::max(data.max.z, v.position.z)};
        }
    }
};

float component(Vec3 v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }
Vec3 with(Vec3 v, int i, float value) {
    if (i == 0) v.x = value;
    if (i == 1) v.y = value;
    if (i == 2) v.z = value;
    return v;
}

// Builds a local frame for an axis: `along` is the axis, `a` and `b` the two across it.
struct AxisFrame {
    int along, a, b;
};
// Indexes 0, 1, 2 stand for x, y, z and run in cyclic order: y as the axis gives z for a and x for
// b.
AxisFrame frame_of(MeshAxis axis) {
    switch (axis) {
        case MeshAxis::x: return {0, 1, 2};
        case MeshAxis::z: return {2, 0, 1};
        case MeshAxis::y: break;
    }
    return {1, 2, 0};
}
Vec3 compose(const AxisFrame& f, float along, float a, float b) {
    Vec3 v;
    v = with(v, f.along, along);
    v = with(v, f.a, a);
    v = with(v, f.b, b);
    return v;
}

// Four vertices for each of six faces, 24 in all unless a side is zero, because a corner shared
// between faces would need three normals at once.
void sharp_box(Builder& out, Vec3 h) {
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            Vec3 n;
            n = with(n, axis, sign);
            auto corner = [&](float su, float sv) {
                Vec3 p;
                p = with(p, axis, sign * component(h, axis));
                p = with(p, u, su * component(h, u));
                return with(p, v, sv * component(h, v));
            };
            out.flat_quad(corner(-1, -1), corner(1, -1), corner(1, 1), corner(-1, 1), n);
        }
}

// A rounded box: each face a grid whose outer rows bend round the edges. A point p of the
// sharp box moves to the inner box's nearest point plus `r` along the way out.
void rounded_box(Builder& out, Vec3 h, float r, int steps) {
    // r must not exceed the smallest half size, or the clamp limits below would cross; build_mesh
    // sees to that.
    const Vec3 inner = h - Vec3::one() * r;
    // Grid lines crowd into the two bevel strips, with one wide cell between them: half 1,
    // inner_half 0.8 and 2 steps give -1, -0.9, -0.8, 0.8, 0.9, 1.
    auto coordinates = [&](float half, float inner_half) {
        std::vector<float> t;
        for (int i = 0; i <= steps; ++i) t.push_back(-half + (half - inner_half) * float(i) / float(steps));
        for (int i = steps; i >= 0; --i) t.push_back(half - (half - inner_half) * float(i) / float(steps));
        return t;
    };
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const auto tu = coordinates(component(h, u), component(inner, u));
            const auto tv = coordinates(component(h, v), component(inner, v));
            const std::size_t first = out.data.vertices.size();
            for (float cu : tu)
                for (float cv : tv) {
                    Vec3 p;
                    p = with(p, axis, sign * component(h, axis));
                    p = with(p, u, cu);
                    p = with(p, v, cv);
                    const Vec3 core{std::clamp(p.x, -inner.x, inner.x), std::clamp(p.y, -inner.y, inner.y),
                                    std::clamp(p.z, -inner.z, inner.z)};
                    // The difference is never zero, as p lies r beyond the core along `axis`.
                    // Towards an edge the normal leans, and the neighbouring face starts from the
                    // same p there, so the two meet without a gap.
                    const Vec3 n = normalized(p - core);
                    out.vertex(core + n * r, n);
                }
            const std::size_t nv = tv.size();
            for (std::size_t i = 0; i + 1 < tu.size(); ++i)
                for (std::size_t j = 0; j + 1 < nv; ++j) {
                    auto at = [&](std::size_t a, std::size_t b) { return std::uint16_t(first + a * nv + b); };
                    out.quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
                }
        }
}

// Caps are flat; `ends` = 0 for a plain cylinder, else the rings of each round end.
void round_solid(Builder& out, const AxisFrame& f, float half_length, float ra, float rb, int segments, int ends) {
    // Rings from the bottom end to the top: (position along the axis, radius factor, normal along).
    struct Ring {
        float along, radius, normal_along;
    };
    std::vector<Ring> rings;
    const float r = std::min(ra, rb);
    // The round ends take r off each half: half_length 2 and radii 0.5 put the straight part's end
    // at 1.5 and the tip at 2. With half_length under r, the straight part is zero and the tips
    // lie at r.
    const float straight = ends > 0 ? std::max(0.0f, half_length - r) : half_length;
    if (ends > 0) {
        for (int i = 0; i <= ends; ++i) {
            const float angle = -pi / 2 + pi / 2 * float(i) / float(ends);
            rings.push_back({-straight + std::sin(angle) * r, std::cos(angle), std::sin(angle)});
        }
        for (int i = 0; i <= ends; ++i) {
            const float angle = pi / 2 * float(i) / float(ends);
            rings.push_back({straight + std::sin(angle) * r, std::cos(angle), std::sin(angle)});
        }
    } else {
        rings = {{-half_length, 1, 0}, {half_length, 1, 0}};
    }
    const std::size_t first = out.data.vertices.size();
    for (const Ring& ring : rings)
        for (int s = 0; s <= segments; ++s) {
            // The last vertex lands on the first one again (8 segments make 9), so the quads below
            // can use s + 1 without wrapping.
            const float angle = 2 * pi * float(s) / float(segments);
            const float ca = std::cos(angle), sa = std::sin(angle);
            const Vec3 p = compose(f, ring.along, ca * ra * ring.radius, sa * rb * ring.radius);
            // The normal of an elliptic section leans by the radii.
            const Vec3 n = normalized(compose(f, ring.normal_along / std::max(r, 1e-6f) * r,
                                              ca * ring.radius / std::max(ra, 1e-6f) * r,
                                              sa * ring.radius / std::max(rb, 1e-6f) * r));
            out.vertex(p, n);
        }
    const std::size_t per_ring = std::size_t(segments) + 1;
    for (std::size_t i = 0; i + 1 < rings.size(); ++i)
        for (std::size_t s = 0; s < std::size_t(segments); ++s) {
            auto at = [&](std::size_t ring, std::size_t seg) { return std::uint16_t(first + ring * per_ring + seg); };
            out.quad(at(i, s), at(i + 1, s), at(i + 1, s + 1), at(i, s + 1));
        }
    // Round ends have already closed the solid; a cylinder still needs two caps, with vertices of
    // their own because the side normals point across the axis.
    if (ends > 0) return;
    for (float sign : {-1.0f, 1.0f}) {
        const Vec3 n = compose(f, sign, 0, 0);
        const std::uint16_t centre = out.vertex(compose(f, sign * half_length, 0, 0), n);
        const std::uint16_t ring_first = std::uint16_t(out.data.vertices.size());
        for (int s = 0; s <= segments; ++s) {
            const float angle = 2 * pi * float(s) / float(segments);
            out.vertex(compose(f, sign * half_length, std::cos(angle) * ra, std::sin(angle) * rb), n);
        }
        for (int s = 0; s < segments; ++s)
            out.triangle(centre, std::uint16_t(ring_first + s), std::uint16_t(ring_first + s + 1));
    }
}

void sphere(Builder& out, Vec3 h, int segments) {
    // This counts bands, so 16 segments give 8 bands and 9 rows; at least 2 leaves a row between
    // the poles.
    const int rings = std::max(2, segments / 2);
    const std::size_t first = out.data.vertices.size();
    for (int i = 0; i <= rings; ++i) {
        const float lat = -pi / 2 + pi * float(i) / float(rings);
        for (int s = 0; s <= segments; ++s) {
            const float lon = 2 * pi * float(s) / float(segments);
            const Vec3 unit{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
            const Vec3 p = scale(unit, h);
            // Dividing by the half sizes keeps the normal square to a stretched sphere, where the
            // longer axis counts for less. The lower limit avoids dividing by a zero size.
            const Vec3 n = normalized(Vec3{unit.x / std::max(h.x, 1e-6f), unit.y / std::max(h.y, 1e-6f),
                                           unit.z / std::max(h.z, 1e-6f)});
            out.vertex(p, n);
        }
    }
    const std::size_t per_ring = std::size_t(segments) + 1;
    for (std::size_t i = 0; i < std::size_t(rings); ++i)
        for (std::size_t s = 0; s < std::size_t(segments); ++s) {
            auto at = [&](std::size_t ring, std::size_t seg) { return std::uint16_t(first + ring * per_ring + seg); };
            out.quad(at(i, s), at(i + 1, s), at(i + 1, s + 1), at(i, s + 1));
        }
}

void wedge(Builder& out, Vec3 h, Vec2 taper, float shear) {
    // A taper of 0 closes the top to a ridge, or to a point when both are 0; negative values count
    // as 0. With h.z 2, taper.y 0.5 and shear -0.5 the top runs from z -1.5 to 0.5.
    const float tx = h.x * std::max(0.0f, taper.x), tz = h.z * std::max(0.0f, taper.y);
    // Bottom corners b0..b3 and top corners t0..t3, counter-clockwise seen from above.
    const Vec3 b[4] = {{-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z}, {-h.x, -h.y, h.z}};
    const Vec3 t[4] = {{-tx, h.y, shear - tz}, {tx, h.y, shear - tz}, {tx, h.y, shear + tz}, {-tx, h.y, shear + tz}};
    // The mean of the eight corners, since shear moves only the top four; seen from here the
    // middle of a side lies outward, which gives flat_quad its hint.
    const Vec3 centre{0, 0, shear / 2};
    out.flat_quad(b[0], b[1], b[2], b[3], Vec3::down());
    out.flat_quad(t[0], t[1], t[2], t[3], Vec3::up());
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const Vec3 mid = (b[i] + b[j] + t[i] + t[j]) / 4;
        out.flat_quad(b[i], b[j], t[j], t[i], mid - centre);
    }
}

}  // namespace

MeshData build_mesh(const MeshDesc& desc) {
    const Vec3 size{std::abs(desc.size.x), std::abs(desc.size.y), std::abs(desc.size.z)};
    const Vec3 h = size / 2;
    // Three is the fewest that enclose an area. At 64 the largest mesh, a rounded box, has 6 * 34
    // * 34 = 6936 vertices, well within 16-bit indexes.
    const int segments = std::clamp(desc.segments, 3, 64);
    Builder out;
    switch (desc.shape) {
        case MeshShape::box: {
            const float smallest = std::min({h.x, h.y, h.z});
            const float bevel = std::clamp(desc.bevel, 0.0f, smallest);
            if (bevel <= 0)
                sharp_box(out, h);
            else
                rounded_box(out, h, bevel, std::max(1, segments / 4));
            break;
        }
        case MeshShape::cylinder:
        case MeshShape::capsule: {
            const AxisFrame f = frame_of(desc.axis);
            const int ends = desc.shape == MeshShape::capsule ? std::max(2, segments / 4) : 0;
            round_solid(out, f, component(h, f.along), component(h, f.a), component(h, f.b), segments, ends);
            break;
        }
        case MeshShape::sphere: sphere(out, h, segments); break;
        case MeshShape::quad:
            // size.y plays no part, and the face is wound to be seen from above.
            out.flat_quad({-h.x, 0, -h.z}, {h.x, 0, -h.z}, {h.x, 0, h.z}, {-h.x, 0, h.z}, Vec3::up());
            break;
        case MeshShape::wedge: wedge(out, h, desc.taper, desc.shear); break;
    }
    out.finish();
    // data is a member, so without the move its vectors would be copied.
    return std::move(out.data);
}

}  // namespace engine
