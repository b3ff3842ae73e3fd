#pragma once
// SceneFrame: one frame of the 3D scene as plain data, what Renderer::gather takes from the
// world and Renderer::submit draws: the view, the light and air, the meshes to draw in order
// with their matrices and surfaces, the decals, the particles' instance records and the post
// effects' amounts. It names no scene object, so it can be drawn again later (a large
// screenshot drawn over several frames) whatever happened to the world meanwhile; the meshes
// it points at live as long as the renderer that gathered it (its cache keeps every mesh).

#include "engine/math/color.h"
#include "engine/math/vec.h"
#include "engine/render/mat4.h"
#include "engine/render/post_chain.h"
#include "engine/render/surface_pattern.h"
#include "engine/render/surface_programs.h"

#include <array>
#include <cstddef>
#include <vector>

namespace engine {

struct GpuMesh;

struct View {
    Mat4 view_proj;
    Vec3 eye, right, up, forward;
    float tan_x = 1, tan_y = 1;
    float near_clip = 0.01f;
    std::array<std::array<float, 4>, 6> planes{};  // frustum planes, inside when a·p + d >= 0

    bool sees(Vec3 centre, float radius) const {
        for (const auto& p : planes)
            if (p[0] * centre.x + p[1] * centre.y + p[2] * centre.z + p[3] < -radius) return false;
        return true;
    }
};

// The Environment's values.
struct SceneLook {
    Vec3 sun_direction;
    Color sun_color, ambient_sky, ambient_ground, sky_top, sky_horizon, fog_color;
    float fog_start = 0, fog_end = 0;
};

// One draw of the surface shader.
struct SurfaceDraw {
    const GpuMesh* mesh = nullptr;
    Mat4 model;
    int copies = 1;
    Vec3 step, extent;
    Color color, color2;
    SurfacePattern pattern = SurfacePattern::none;
    float pattern_size = 0, emission = 0, gloss = 0, variation = 0;
    SurfaceMode mode = SurfaceMode::mesh;
    int first_copy = 0;  // of a row: the copies drawn are first_copy .. first_copy + copies - 1
    // A sphere (world space) around everything it draws, copies included; radius < 0: none.
    Vec3 centre;
    float radius = -1;
};

struct ParticleInstance {
    float x, y, z, size;
    float r, g, b, a;
};

struct ParticleBatch {
    std::size_t first = 0, count = 0;
    bool additive = false;
};

struct SceneFrame {
    bool drawn = false;  // a camera was found: without one nothing is drawn
    View view;
    SceneLook look;
    PostChain::Amounts amounts;
    bool effects_ahead = false;  // the world holds post effects, on or not: worth readying them
    // In drawing order: opaque nearest first, the decals (alpha ones, then additive ones),
    // see-through meshes farthest first.
    std::vector<SurfaceDraw> opaque, decals, clear;
    std::vector<ParticleInstance> particles;
    std::vector<ParticleBatch> particle_batches;
};

}  // namespace engine
