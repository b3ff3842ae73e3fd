#pragma once
// SurfacePrograms: the surface shader built once for each kind of surface drawn: its pattern,
// whether it is a mesh or a decal (over, or adding light), glossy or not, copies varied or not.
// Each program holds only the arithmetic its surfaces need: a shader that chose among all
// patterns by a uniform would make a software rasteriser work through every pattern for
// every pixel. Decals of the decal patterns (plain, glow, blob, tire marks), which cover
// little of the screen, share one program a mode and choose their pattern by a uniform. A
// program is linked the first time it is asked for.
//
//   programs.begin_frame(frame);                 // the light, fog and view of this draw
//   const auto* u = programs.use(variant_of(...));
//   glUniformMatrix4fv(u->model, ...); ...        // then draw

#include "engine/gl/program.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"
#include "engine/render/surface_pattern.h"

#include <array>
#include <map>
#include <string>

namespace engine {

// 0 a mesh (opaque or blended), 1 a decal drawn over, 2 a decal adding light.
enum class SurfaceMode { mesh, decal_over, decal_light };

struct SurfaceVariant {
    SurfacePattern pattern = SurfacePattern::none;
    SurfaceMode mode = SurfaceMode::mesh;
    bool gloss = false;      // gloss > 0
    bool variation = false;  // variation > 0
    auto operator<=>(const SurfaceVariant&) const = default;
};

// What every surface of one draw shares.
struct SurfaceFrame {
    std::array<float, 16> view_proj{};
    Vec3 eye, sun_dir;
    Color sun_color, ambient_sky, ambient_ground, sky_top, sky_horizon, fog_color;
    float fog_start = 0, fog_end = 1;
};

class SurfacePrograms {
public:
    struct Uniforms {
        GLint model = -1, normal_matrix = -1, repeat_step = -1, first_copy = -1, extent = -1, color = -1, color2 = -1, pattern = -1,
              pattern_size = -1, emission = -1, gloss = -1, variation = -1;
    };

    // The shader's source for `variant` (the defines that choose its parts, then the body).
    [[nodiscard]] static std::string fragment_source(const SurfaceVariant& variant);

    // Links the plain mesh program, so a context that cannot run the shader says so at once.
    [[nodiscard]] bool init(int noise_unit, std::string& error);
    // The shared values for the programs used from now on.
    void begin_frame(const SurfaceFrame& frame);
    // Makes the variant's program current with this frame's shared values, linking it the
    // first time. Null (the reason logged once) when it cannot be linked.
    const Uniforms* use(const SurfaceVariant& variant);
    // Links the variant's program ahead of its first use, unless it was linked (or failed to
    // be) already. False when it cannot be (the reason logged).
    bool ready(const SurfaceVariant& variant);
    // Whether the variant's program was linked (or failed to be).
    bool linked(const SurfaceVariant& variant) const;
    std::size_t size() const { return programs_.size(); }

private:
    struct Entry {
        gl::Program program;
        Uniforms per_draw;
        GLint view_proj = -1, eye = -1, sun_dir = -1, sun_color = -1, ambient_sky = -1, ambient_ground = -1,
              sky_top = -1, sky_horizon = -1, fog_color = -1, fog = -1;
        unsigned frame = 0;  // the frame whose values it holds
        bool failed = false;
    };
    Entry* link(const SurfaceVariant& variant, std::string& error);
    // The variant's entry, linked now if it was not yet; null when it cannot be.
    Entry* entry(const SurfaceVariant& variant);
    void upload_frame(Entry& e) const;

    std::map<SurfaceVariant, Entry> programs_;
    SurfaceFrame frame_;
    unsigned frame_number_ = 0;
    int noise_unit_ = 0;
};

}  // namespace engine
