#include "engine/render/renderer.h"

#include "engine/camera/camera.h"
#include "engine/particles/particle_system.h"
#include "engine/render/decal.h"
#include "engine/render/environment.h"
#include "engine/gl/program.h"
#include "engine/render/mat4.h"
#include "engine/render/mesh_cache.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_layer.h"
#include "engine/render/particle_sim.h"
#include "engine/render/post_chain.h"
#include "engine/render/scene_frame.h"
#include "engine/render/shaders.h"
#include "engine/render/surface_programs.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

namespace {

constexpr int max_copies = 10000;
constexpr int sprite_vertices = 18;  // a particle's octagon, as six triangles
// The surface shader's noise stays bound here; the post effects and the UI use units 0 and 1.
constexpr int noise_unit = 2;

View make_view(const Camera& camera, int width, int height) {
    const Transform& t = camera.transform();
    const float aspect = float(width) / float(std::max(1, height));
    const float near_clip = std::max(camera.near_clip, 0.01f);
    const float far_clip = std::max(camera.far_clip, near_clip + 0.1f);
    const float fov = std::clamp(camera.field_of_view, 1.0f, 179.0f);
    View v;
    const Quat rotation = t.drawn_rotation();
    v.eye = t.drawn_position();
    v.right = rotation * Vec3::right();
    v.up = rotation * Vec3::up();
    v.forward = rotation * Vec3::forward();
    v.tan_y = std::tan(fov * std::numbers::pi_v<float> / 360);
    v.tan_x = v.tan_y * aspect;
    v.near_clip = near_clip;
    v.view_proj = Mat4::perspective(fov, aspect, near_clip, far_clip) * Mat4::view(v.eye, rotation);
    // Planes from the rows of the combined matrix.
    const Mat4& m = v.view_proj;
    auto row = [&](int r) { return std::array<float, 4>{m.at(r, 0), m.at(r, 1), m.at(r, 2), m.at(r, 3)}; };
    const auto r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    for (int i = 0; i < 6; ++i) {
        const auto& r = i < 2 ? r0 : i < 4 ? r1 : r2;
        const float sign = i % 2 == 0 ? 1.0f : -1.0f;
        std::array<float, 4> p{};
        for (int k = 0; k < 4; ++k) p[std::size_t(k)] = r3[std::size_t(k)] + sign * r[std::size_t(k)];
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        for (float& k : p) k /= std::max(length, 1e-6f);
        v.planes[std::size_t(i)] = p;
    }
    return v;
}

// The inverse transpose of the model's 3×3 part, for normals under non-uniform scale.
std::array<float, 9> normal_matrix(const Mat4& m) {
    const float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    const float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    const float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    const float s = std::abs(det) > 1e-12f ? 1 / det : 0;
    // Cofactors C over the determinant, stored column-major: N(row, col) = C(row, col) / det.
    const float c00 = e * i - f * h, c01 = f * g - d * i, c02 = d * h - e * g;
    const float c10 = c * h - b * i, c11 = a * i - c * g, c12 = b * g - a * h;
    const float c20 = b * f - c * e, c21 = c * d - a * f, c22 = a * e - b * d;
    return {c00 * s, c10 * s, c20 * s, c01 * s, c11 * s, c21 * s, c02 * s, c12 * s, c22 * s};
}

float largest_scale(const Mat4& m) {
    return std::max({length(m.column(0)), length(m.column(1)), length(m.column(2))});
}

// At least the longest a unit vector can become under the model's 3×3 part, shear included.
float stretch_bound(const Mat4& m) {
    return std::sqrt(length_squared(m.column(0)) + length_squared(m.column(1)) + length_squared(m.column(2)));
}

// The program a surface draws with.
SurfaceVariant surface_kind(SurfacePattern pattern, SurfaceMode mode, float gloss, float variation) {
    return {pattern, mode, std::clamp(gloss, 0.0f, 1.0f) > 0, std::clamp(variation, 0.0f, 1.0f) > 0};
}

SurfaceMode decal_mode(DecalBlend blend) {
    return blend == DecalBlend::alpha ? SurfaceMode::decal_over : SurfaceMode::decal_light;
}

// A kind of surface whose program is not linked yet, and whether it is drawn blended (a
// see-through mesh): a software renderer compiles each kind again for each blend it draws with.
struct KindAhead {
    SurfaceVariant kind;
    bool blended = false;
    bool operator==(const KindAhead&) const = default;
};

struct EmitterEntry {
    std::weak_ptr<const bool> alive;  // the system's token: a new system at the same address starts afresh
    ParticleEmitter emitter;
    std::int64_t seen = 0;
};

}  // namespace

struct Renderer::Impl {
    gl::Program sky, particles;
    SurfacePrograms surfaces;
    GLint sky_right = -1, sky_up = -1, sky_forward = -1, sky_top = -1, sky_horizon = -1, sky_fog = -1, sky_sun = -1,
          sky_sun_color = -1;
    GLint p_view_proj = -1, p_right = -1, p_up = -1, p_eye = -1, p_fog = -1, p_additive = -1, p_fog_color = -1;
    MeshCache meshes;
    PostChain post;
    ParticleLayer layer;
    GLuint layer_scene = 0;  // the post chain's scene framebuffer this submit, else 0: no layer
    int draw_width = 0, draw_height = 0;
    GLuint empty_vao = 0, particle_vao = 0, corner_vbo = 0, instance_vbo = 0, noise_texture = 0;
    std::unordered_map<const ParticleSystem*, EmitterEntry> emitters;
    std::int64_t particles_frame = -1;
    std::uint32_t next_seed = 1;
    std::unordered_map<const GameObject*, Mat4> matrices;  // this gather's world matrices
    std::vector<ParticleSprite> sprites;
    std::vector<ParticleInstance> instances, layer_instances;  // this submit's, at full and half resolution
    std::vector<std::pair<float, MeshRenderer*>> sort_keys;
    std::optional<std::array<std::array<float, 4>, 2>> band;  // planes of the rows drawn, when a band
    int warm_step = 0;                // of warm_up(), the next one
    std::uint64_t arrivals_seen = ~std::uint64_t(0);  // the world's arrivals when last looked at
    bool effects_in_world = false;
    std::vector<KindAhead> kinds_ahead;  // of the world's surfaces then, for link_ahead()
    std::vector<KindAhead> to_draw_ahead;  // linked ahead, for warm_up() to draw once
    std::size_t warm_surfaces = 0;    // surface programs when the scene was last drawn ahead
    Stats stats;

    ~Impl() {
        glDeleteVertexArrays(1, &empty_vao);
        glDeleteVertexArrays(1, &particle_vao);
        glDeleteBuffers(1, &corner_vbo);
        glDeleteBuffers(1, &instance_vbo);
        glDeleteTextures(1, &noise_texture);
    }

    bool init(std::string& error, bool make_noise);
    SceneFrame gather(const World& world, int width, int height);
    void submit(const SceneFrame& frame, int width, int height);
    void draw_scene(const SceneFrame& frame, int width, int height);
    void leave_plain_state(GLuint target, int width, int height);
    void warm_up(const SceneFrame& frame, GLuint target, int width, int height);

    const Mat4& world_matrix(const GameObject& o);
    void set_environment(const SceneLook& env, const View& view);
    void draw_surface(const SurfaceDraw& d);
    bool mesh_visible(const MeshRenderer& m, const GpuMesh& mesh, const Mat4& model, const View& view, float far) const;
    static std::pair<Vec3, Vec3> local_bounds(const MeshRenderer& m, const GpuMesh& mesh);
    static std::pair<int, int> visible_copies(const MeshRenderer& m, const GpuMesh& mesh, const Mat4& model,
                                              const View& view, float far);
    void set_band(const View& view, int height, int top, int rows);
    bool in_band(const SurfaceDraw& d) const;
    void gather_meshes(const std::vector<MeshRenderer*>& list, const View& view, float far, std::vector<SurfaceDraw>& out);
    void draw_meshes(const std::vector<SurfaceDraw>& list);
    void sort_near_first(std::vector<MeshRenderer*>& list, const View& view);
    void draw_sky(const SceneLook& env, const View& view);
    void gather_decals(const World& world, const View& view, float far, std::vector<SurfaceDraw>& out);
    std::vector<KindAhead> unlinked_kinds(const World& world) const;
    void add_kinds_ahead(SceneFrame& frame);
    void draw_decals(const std::vector<SurfaceDraw>& decals);
    void gather_particles(const World& world, SceneFrame& frame);
    void draw_particles(const SceneFrame& frame);
};

bool Renderer::Impl::init(std::string& error, bool make_noise) {
    if (!surfaces.init(noise_unit, error)) return false;
    auto k = gl::link_program("sky", shaders::sky_vertex, shaders::sky_fragment, error);
    if (!k) return false;
    sky = gl::Program(*k);
    auto p = gl::link_program("particles", shaders::particle_vertex, shaders::particle_fragment, error);
    if (!p) return false;
    particles = gl::Program(*p);
    if (!post.init(error)) return false;
    if (!layer.init(error)) return false;

    sky_right = sky.uniform("u_right");
    sky_up = sky.uniform("u_up");
    sky_forward = sky.uniform("u_forward");
    sky_top = sky.uniform("u_sky_top");
    sky_horizon = sky.uniform("u_sky_horizon");
    sky_fog = sky.uniform("u_fog_color");
    sky_sun = sky.uniform("u_sun_dir");
    sky_sun_color = sky.uniform("u_sun_color");
    p_view_proj = particles.uniform("u_view_proj");
    p_right = particles.uniform("u_right");
    p_up = particles.uniform("u_up");
    p_eye = particles.uniform("u_eye");
    p_fog = particles.uniform("u_fog");
    p_additive = particles.uniform("u_additive");
    p_fog_color = particles.uniform("u_fog_color");

    glGenVertexArrays(1, &empty_vao);
    if (make_noise && !(noise_texture = make_noise_texture(error))) return false;
    // Particles: a shared octagon's corners, and one instance record a particle. A sprite shows
    // nothing from its corner's distance 1 out (particle_fragment), so the square's corners
    // outside the octagon touching that circle would be shaded for nothing: a sixth of it.
    glGenVertexArrays(1, &particle_vao);
    glGenBuffers(1, &corner_vbo);
    glGenBuffers(1, &instance_vbo);
    glBindVertexArray(particle_vao);
    std::array<float, sprite_vertices * 2> corners{};
    {
        constexpr float s = std::numbers::sqrt2_v<float> - 1;  // tan 22.5°: the edges touch the circle
        const float ring[8][2] = {{1, s}, {s, 1}, {-s, 1}, {-1, s}, {-1, -s}, {-s, -1}, {s, -1}, {1, -s}};
        for (int t = 0; t < 6; ++t)  // a fan from the first corner
            for (int v = 0; v < 3; ++v) {
                const int c = v == 0 ? 0 : t + v;
                corners[std::size_t(t * 6 + v * 2)] = ring[c][0];
                corners[std::size_t(t * 6 + v * 2 + 1)] = ring[c][1];
            }
    }
    glBindBuffer(GL_ARRAY_BUFFER, corner_vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
    const GLenum status = glGetError();
    if (status != GL_NO_ERROR) {
        error = "renderer: GL error " + std::to_string(status) + " while setting up";
        return false;
    }
    return true;
}

// The surface shader's hash values, drawn once by the GPU itself (the same arithmetic as a
// pattern drawn without the texture), filtered linearly and repeated; no mip levels.
unsigned Renderer::make_noise_texture(std::string& error) {
    auto linked = gl::link_program("noise", shaders::post_vertex, shaders::noise_fragment, error);
    if (!linked) return 0;
    const gl::Program program(*linked);
    constexpr GLsizei n = shaders::noise_size;
    GLuint texture = 0, vao = 0, framebuffer = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0 + noise_unit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, n, n, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glActiveTexture(GL_TEXTURE0);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        glGenVertexArrays(1, &vao);
        glViewport(0, 0, n, n);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(program.id());
        gl::draw_fullscreen_triangle(vao);
        glDeleteVertexArrays(1, &vao);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &framebuffer);
    if (!complete) {
        glDeleteTextures(1, &texture);
        error = "renderer: the noise texture cannot be drawn into";
        return 0;
    }
    return texture;
}

const Mat4& Renderer::Impl::world_matrix(const GameObject& o) {
    if (auto it = matrices.find(&o); it != matrices.end()) return it->second;
    const Transform& t = o.transform();
    // Bodies between their last two physics steps (Transform's presentation).
    Mat4 m = Mat4::trs(t.drawn_local_position(), t.drawn_local_rotation(), t.local_scale);
    if (const GameObject* parent = o.parent()) m = world_matrix(*parent) * m;
    return matrices.emplace(&o, m).first->second;
}

void Renderer::Impl::set_environment(const SceneLook& env, const View& view) {
    glActiveTexture(GL_TEXTURE0 + noise_unit);
    glBindTexture(GL_TEXTURE_2D, noise_texture);
    glActiveTexture(GL_TEXTURE0);
    SurfaceFrame frame;
    frame.view_proj = view.view_proj.m;
    frame.eye = view.eye;
    frame.sun_dir = normalized(length_squared(env.sun_direction) > 0 ? env.sun_direction : Vec3::up());
    frame.sun_color = env.sun_color;
    frame.ambient_sky = env.ambient_sky;
    frame.ambient_ground = env.ambient_ground;
    frame.sky_top = env.sky_top;
    frame.sky_horizon = env.sky_horizon;
    frame.fog_color = env.fog_color;
    frame.fog_start = env.fog_start;
    frame.fog_end = std::max(env.fog_end, env.fog_start + 0.01f);
    surfaces.begin_frame(frame);
}

void Renderer::Impl::draw_surface(const SurfaceDraw& d) {
    if (band && !in_band(d)) return;
    const float gloss = std::clamp(d.gloss, 0.0f, 1.0f), variation = std::clamp(d.variation, 0.0f, 1.0f);
    const SurfacePrograms::Uniforms* su = surfaces.use(surface_kind(d.pattern, d.mode, gloss, variation));
    if (!su) return;
    const GpuMesh& mesh = *d.mesh;
    const Mat4& model = d.model;
    const auto nm = normal_matrix(model);
    glUniformMatrix4fv(su->model, 1, GL_FALSE, model.m.data());
    glUniformMatrix3fv(su->normal_matrix, 1, GL_FALSE, nm.data());
    glUniform3f(su->repeat_step, d.step.x, d.step.y, d.step.z);
    glUniform1f(su->first_copy, float(d.first_copy));
    glUniform3f(su->extent, d.extent.x, d.extent.y, d.extent.z);
    glUniform4f(su->color, d.color.r, d.color.g, d.color.b, d.color.a);
    glUniform4f(su->color2, d.color2.r, d.color2.g, d.color2.b, d.color2.a);
    glUniform1i(su->pattern, int(d.pattern));
    glUniform1f(su->pattern_size, d.pattern_size);
    glUniform1f(su->emission, std::clamp(d.emission, 0.0f, 1.0f));
    glUniform1f(su->gloss, gloss);
    glUniform1f(su->variation, variation);
    glBindVertexArray(mesh.vao);
    glDrawElementsInstanced(GL_TRIANGLES, mesh.index_count, GL_UNSIGNED_SHORT, nullptr, d.copies);
    ++stats.draw_calls;
    stats.triangles += mesh.index_count / 3 * d.copies;
}

// The box around a mesh's copies, in its own space.
std::pair<Vec3, Vec3> Renderer::Impl::local_bounds(const MeshRenderer& m, const GpuMesh& mesh) {
    const int copies = std::clamp(m.repeat, 1, max_copies);
    const Vec3 span = m.repeat_step * float(copies - 1);
    const Vec3 lo{std::min(mesh.min.x, mesh.min.x + span.x), std::min(mesh.min.y, mesh.min.y + span.y),
                  std::min(mesh.min.z, mesh.min.z + span.z)};
    const Vec3 hi{std::max(mesh.max.x, mesh.max.x + span.x), std::max(mesh.max.y, mesh.max.y + span.y),
                  std::max(mesh.max.z, mesh.max.z + span.z)};
    return {lo, hi};
}

bool Renderer::Impl::mesh_visible(const MeshRenderer& m, const GpuMesh& mesh, const Mat4& model, const View& view,
                                  float far) const {
    const auto [lo, hi] = local_bounds(m, mesh);
    const Vec3 centre = model.transform_point((lo + hi) / 2);
    const float radius = length(hi - lo) / 2 * largest_scale(model);
    if (distance(centre, view.eye) - radius > far) return false;
    return view.sees(centre, radius);
}

// The first and the number of a row's copies from the first one in view to the last one
// (those between are drawn too); none in view: 0 of them.
std::pair<int, int> Renderer::Impl::visible_copies(const MeshRenderer& m, const GpuMesh& mesh, const Mat4& model,
                                                   const View& view, float far) {
    const int copies = std::clamp(m.repeat, 1, max_copies);
    const Vec3 middle = (mesh.min + mesh.max) / 2;
    const float radius = length(mesh.max - mesh.min) / 2 * largest_scale(model);
    int first = -1, last = -1;
    for (int i = 0; i < copies; ++i) {
        const Vec3 centre = model.transform_point(middle + m.repeat_step * float(i));
        if (distance(centre, view.eye) - radius > far || !view.sees(centre, radius)) continue;
        if (first < 0) first = i;
        last = i;
    }
    return first < 0 ? std::pair{0, 0} : std::pair{first, last - first + 1};
}

void Renderer::Impl::gather_meshes(const std::vector<MeshRenderer*>& list, const View& view, float far,
                                   std::vector<SurfaceDraw>& out) {
    for (const MeshRenderer* m : list) {
        const GpuMesh& mesh = meshes.get(m->mesh());
        const Mat4 model = world_matrix(m->game_object()) * Mat4::trs(m->center, Quat::identity(), Vec3::one());
        if (!mesh_visible(*m, mesh, model, view, far)) continue;
        // A long row (lamps, trees) is mostly out of view: only the copies in it are drawn.
        const auto [first, count] = visible_copies(*m, mesh, model, view, far);
        if (count == 0) continue;
        const auto [lo, hi] = local_bounds(*m, mesh);
        out.push_back({&mesh, model, count, m->repeat_step, m->size, m->color, m->color2, m->pattern,
                       m->pattern_size, m->emission, m->gloss, m->variation, SurfaceMode::mesh, first,
                       model.transform_point((lo + hi) / 2), length(hi - lo) / 2 * stretch_bound(model)});
    }
}

void Renderer::Impl::draw_meshes(const std::vector<SurfaceDraw>& list) {
    for (const SurfaceDraw& d : list) draw_surface(d);
}

// Opaque meshes nearest first (by the middle of their bounds, copies included): what they
// cover fails the depth test before its pixels are shaded.
void Renderer::Impl::sort_near_first(std::vector<MeshRenderer*>& list, const View& view) {
    sort_keys.clear();
    for (MeshRenderer* m : list) {
        const GpuMesh& mesh = meshes.get(m->mesh());
        const Vec3 span = m->repeat_step * float(std::clamp(m->repeat, 1, max_copies) - 1);
        const Vec3 middle = (mesh.min + mesh.max + span) / 2;
        const Mat4 model = world_matrix(m->game_object()) * Mat4::trs(m->center, Quat::identity(), Vec3::one());
        sort_keys.emplace_back(length_squared(model.transform_point(middle) - view.eye), m);
    }
    std::stable_sort(sort_keys.begin(), sort_keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < list.size(); ++i) list[i] = sort_keys[i].second;
}

// The rows `top` to `top + rows` (from the top) of a picture `height` rows tall, two pixels
// wider each way: the planes between which a point is drawn in them.
void Renderer::Impl::set_band(const View& view, int height, int top, int rows) {
    const Mat4& m = view.view_proj;
    const float h = float(height), margin = 2;
    const float lo = 2 * (h - float(top + rows) - margin) / h - 1, hi = 2 * (h - float(top) + margin) / h - 1;
    std::array<std::array<float, 4>, 2> planes{};
    for (int k = 0; k < 4; ++k) {
        planes[0][std::size_t(k)] = m.at(1, k) - lo * m.at(3, k);  // above the band's lower edge
        planes[1][std::size_t(k)] = hi * m.at(3, k) - m.at(1, k);  // below its upper edge
    }
    for (auto& p : planes) {
        const float length = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
        if (length < 1e-6f) return;  // no band to speak of: everything is drawn
        for (float& k : p) k /= length;
    }
    band = planes;
}

// Whether a draw can reach the band: its sphere is not wholly on the far side of either
// edge. Drawing only those changes no pixel of the band (the rest would draw none there).
bool Renderer::Impl::in_band(const SurfaceDraw& d) const {
    if (d.radius < 0) return true;
    for (const auto& p : *band)
        if (p[0] * d.centre.x + p[1] * d.centre.y + p[2] * d.centre.z + p[3] < -d.radius) return false;
    return true;
}

void Renderer::Impl::draw_sky(const SceneLook& env, const View& view) {
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(sky.id());
    const Vec3 r = view.right * view.tan_x, u = view.up * view.tan_y, f = view.forward;
    const Vec3 sun = normalized(length_squared(env.sun_direction) > 0 ? env.sun_direction : Vec3::up());
    glUniform3f(sky_right, r.x, r.y, r.z);
    glUniform3f(sky_up, u.x, u.y, u.z);
    glUniform3f(sky_forward, f.x, f.y, f.z);
    glUniform3f(sky_top, env.sky_top.r, env.sky_top.g, env.sky_top.b);
    glUniform3f(sky_horizon, env.sky_horizon.r, env.sky_horizon.g, env.sky_horizon.b);
    glUniform3f(sky_fog, env.fog_color.r, env.fog_color.g, env.fog_color.b);
    glUniform3f(sky_sun, sun.x, sun.y, sun.z);
    glUniform3f(sky_sun_color, env.sun_color.r, env.sun_color.g, env.sun_color.b);
    gl::draw_fullscreen_triangle(empty_vao);
    ++stats.draw_calls;
    ++stats.triangles;
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
}

void Renderer::Impl::gather_decals(const World& world, const View& view, float far, std::vector<SurfaceDraw>& out) {
    const std::vector<Decal*> decals = world.find_all<Decal>();
    for (DecalBlend blend : {DecalBlend::alpha, DecalBlend::additive}) {
        for (const Decal* d : decals) {
            if (d->blend != blend) continue;
            const Vec3 extent{std::abs(d->size.x), 0, std::abs(d->size.y)};
            const GpuMesh& mesh = meshes.get({MeshShape::quad, extent});
            Mat4 model = world_matrix(d->game_object());
            if (d->on_ground) {
                // Flat on the ground below the object, turned only by its heading.
                const Vec3 x = model.column(0), z = model.column(2), at = model.column(3);
                Vec3 along = normalized(Vec3{z.x, 0, z.z});
                if (length_squared(along) == 0) along = Vec3::forward();
                model = Mat4::trs({at.x, d->ground_height, at.z}, look_rotation(along), {length(x), 1, length(z)});
            }
            const Vec3 centre = model.column(3);
            const float radius = length(extent) / 2 * largest_scale(model);
            if (distance(centre, view.eye) - radius > far || !view.sees(centre, radius)) continue;
            out.push_back({&mesh, model, 1, {}, extent, d->color, d->color2, d->pattern, d->pattern_size, 0, 0, 0,
                           decal_mode(blend), 0, centre, length(extent) / 2 * stretch_bound(model)});
        }
    }
}

void Renderer::Impl::draw_decals(const std::vector<SurfaceDraw>& decals) {
    if (decals.empty()) return;
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1, -4);
    for (SurfaceMode mode : {SurfaceMode::decal_over, SurfaceMode::decal_light}) {
        if (mode == SurfaceMode::decal_over)
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        else
            glBlendFunc(GL_ONE, GL_ONE);
        for (const SurfaceDraw& d : decals)
            if (d.mode == mode) draw_surface(d);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void Renderer::Impl::gather_particles(const World& world, SceneFrame& out) {
    const View& view = out.view;
    const std::vector<ParticleSystem*> systems = world.find_all<ParticleSystem>();
    const std::int64_t frame = world.time().frame;
    const bool advance = frame != particles_frame;  // a second gather of one frame does not move them
    particles_frame = frame;
    const float dt = world.time().frame_delta;

    std::vector<ParticleBatch>& batches = out.particle_batches;
    std::vector<ParticleInstance>& records = out.particles;
    for (const ParticleSystem* system : systems) {
        auto it = emitters.find(system);
        if (it != emitters.end() && it->second.alive.expired()) {
            emitters.erase(it);
            it = emitters.end();
        }
        if (it == emitters.end())
            it = emitters.emplace(system, EmitterEntry{system->alive_token(), ParticleEmitter(next_seed++ * 2654435761u), 0})
                     .first;
        EmitterEntry& entry = it->second;
        entry.seen = frame;
        const Transform& t = system->transform();
        const Vec3 position = t.drawn_position();
        const Quat rotation = t.drawn_rotation();
        if (advance) entry.emitter.update(*system, position, rotation, dt);
        sprites.clear();
        entry.emitter.sprites(*system, position, rotation, sprites);
        if (sprites.empty()) continue;
        if (!system->additive)  // covering particles go back to front
            std::sort(sprites.begin(), sprites.end(), [&](const ParticleSprite& a, const ParticleSprite& b) {
                return length_squared(a.position - view.eye) > length_squared(b.position - view.eye);
            });
        const std::size_t first = records.size();
        for (const ParticleSprite& s : sprites) {
            // A camera-facing sprite lies at one depth: nearer than the near plane, none of it shows.
            if (dot(s.position - view.eye, view.forward) <= view.near_clip) continue;
            records.push_back({s.position.x, s.position.y, s.position.z, s.size, s.color.r, s.color.g, s.color.b,
                                 s.color.a});
        }
        if (records.size() > first) batches.push_back({first, records.size() - first, system->additive});
    }
    // Systems gone or inactive lose their particles.
    std::erase_if(emitters, [&](const auto& e) { return e.second.seen != frame; });
}

void Renderer::Impl::draw_particles(const SceneFrame& frame) {
    if (frame.particles.empty()) return;
    const View& view = frame.view;
    const SceneLook& env = frame.look;
    struct Batch {
        std::size_t first = 0, count = 0;
        bool additive = false;
        bool after_layer = false;  // of a system after one with sprites in the layer
    };
    std::vector<Batch> batches, layer_batches;
    instances.clear();
    layer_instances.clear();
    // Sprites wider than this share of the screen's height go into the half-resolution layer
    // (only over the post chain's scene, whose depth it can copy).
    constexpr float layer_share = 1.0f / 8;
    const float pixels_per_metre_at_1m = float(draw_height) / (2 * view.tan_y);
    ParticleLayer::Box box{draw_width, draw_height, 0, 0};
    // Grows the box by the pixels a large sprite may cover (its square and two pixels round
    // it). False when none of them is on the screen: the sprite draws nothing, and a layer
    // holding only such sprites (smoke left behind) would be made and copied for nothing.
    auto add_to_box = [&](const ParticleInstance& s, float depth) {
        const float c[4] = {s.x, s.y, s.z, 1};
        const Mat4& m = view.view_proj;
        float clip[4];
        for (int r = 0; r < 4; ++r) clip[r] = m.at(r, 0) * c[0] + m.at(r, 1) * c[1] + m.at(r, 2) * c[2] + m.at(r, 3);
        if (clip[3] < 0.05f) {
            box = {0, 0, draw_width, draw_height};
            return true;
        }
        const float x = (clip[0] / clip[3] * 0.5f + 0.5f) * float(draw_width);
        const float y = (clip[1] / clip[3] * 0.5f + 0.5f) * float(draw_height);
        const float r = s.size * 0.5f * pixels_per_metre_at_1m / depth + 2;
        const ParticleLayer::Box own{int(std::floor(x - r)), int(std::floor(y - r)), int(std::ceil(x + r)),
                                     int(std::ceil(y + r))};
        if (own.x1 <= 0 || own.y1 <= 0 || own.x0 >= draw_width || own.y0 >= draw_height) return false;
        box.x0 = std::min(box.x0, own.x0);
        box.y0 = std::min(box.y0, own.y0);
        box.x1 = std::max(box.x1, own.x1);
        box.y1 = std::max(box.y1, own.y1);
        return true;
    };
    for (const ParticleBatch& b : frame.particle_batches) {
        const std::size_t first = instances.size(), layer_first = layer_instances.size();
        for (std::size_t i = b.first; i < b.first + b.count; ++i) {
            const ParticleInstance& s = frame.particles[i];
            const float depth = dot(Vec3{s.x, s.y, s.z} - view.eye, view.forward);
            const bool large =
                layer_scene != 0 && s.size * pixels_per_metre_at_1m >= layer_share * float(draw_height) * depth;
            if (large && !add_to_box(s, depth)) continue;
            (large ? layer_instances : instances).push_back(s);
        }
        if (instances.size() > first)
            batches.push_back({first, instances.size() - first, b.additive, !layer_batches.empty()});
        if (layer_instances.size() > layer_first)
            layer_batches.push_back({layer_first, layer_instances.size() - layer_first, b.additive});
    }

    glUseProgram(particles.id());
    glUniformMatrix4fv(p_view_proj, 1, GL_FALSE, view.view_proj.m.data());
    glUniform3f(p_right, view.right.x, view.right.y, view.right.z);
    glUniform3f(p_up, view.up.x, view.up.y, view.up.z);
    glUniform3f(p_eye, view.eye.x, view.eye.y, view.eye.z);
    glUniform2f(p_fog, env.fog_start, std::max(env.fog_end, env.fog_start + 0.01f));
    glUniform3f(p_fog_color, env.fog_color.r, env.fog_color.g, env.fog_color.b);
    glBindVertexArray(particle_vao);
    glBindBuffer(GL_ARRAY_BUFFER, instance_vbo);
    // One buffer: the full-resolution sprites, then the layer's.
    const std::size_t layer_base = instances.size();
    instances.insert(instances.end(), layer_instances.begin(), layer_instances.end());
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(ParticleInstance)), instances.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    auto draw_batches = [&](const std::vector<Batch>& list, std::size_t base_index, bool into_layer, bool after_layer) {
        for (const Batch& b : list) {
            if (b.after_layer != after_layer) continue;
            const auto base = (base_index + b.first) * sizeof(ParticleInstance);
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), reinterpret_cast<const void*>(base));
            glVertexAttribDivisor(1, 1);
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                                  reinterpret_cast<const void*>(base + 4 * sizeof(float)));
            glVertexAttribDivisor(2, 1);
            if (into_layer)
                ParticleLayer::blend(b.additive);
            else if (b.additive)
                glBlendFunc(GL_ONE, GL_ONE);
            else
                glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            glUniform1i(p_additive, b.additive ? 1 : 0);
            glDrawArraysInstanced(GL_TRIANGLES, 0, sprite_vertices, GLsizei(b.count));
            ++stats.draw_calls;
            stats.triangles += int(b.count) * sprite_vertices / 3;
        }
    };
    // Systems keep their order: the layer goes over the small sprites of its own systems and
    // the ones before (the large ones are mostly the nearest), under the systems after them.
    draw_batches(batches, 0, false, false);
    if (!layer_batches.empty()) {
        layer.begin(post.scene_depth(), draw_width, draw_height);
        glUseProgram(particles.id());
        glBindVertexArray(particle_vao);
        draw_batches(layer_batches, layer_base, true, false);
        layer.finish(layer_scene, draw_width, draw_height, box);
        stats.draw_calls += 2;
        glUseProgram(particles.id());
        glBindVertexArray(particle_vao);
        glEnable(GL_BLEND);
        draw_batches(batches, 0, false, true);
    }
    glEnable(GL_CULL_FACE);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

SceneFrame Renderer::Impl::gather(const World& world, int width, int height) {
    SceneFrame frame;
    matrices.clear();
    if (width <= 0 || height <= 0) return frame;
    const Camera* camera = find_main_camera(world);
    if (!camera) camera = world.find_first<Camera>();
    if (!camera) return frame;
    static const Environment defaults;
    const Environment* found = world.find_first<Environment>();
    const Environment& env = found ? *found : defaults;
    frame.drawn = true;
    frame.look = {env.sun_direction, env.sun_color,   env.ambient_sky, env.ambient_ground, env.sky_top,
                  env.sky_horizon,   env.fog_color,   env.fog_start,   env.fog_end};
    const View view = make_view(*camera, width, height);
    frame.view = view;
    const float far = std::min(std::max(camera->far_clip, 0.1f), std::max(env.fog_end, 1.0f));

    // Post effects of the camera's object decide where the scene goes.
    std::vector<PostEffectRequest> requests;
    for (const PostEffect* effect : camera->game_object().get_components<PostEffect>())
        if (effect->enabled()) requests.push_back(effect->post_effect());
    frame.amounts = PostChain::gather(requests);
    if (world.arrivals() != arrivals_seen) {
        effects_in_world = world.find_first<PostEffect>(true) != nullptr;
        kinds_ahead = unlinked_kinds(world);
        arrivals_seen = world.arrivals();
    }
    frame.effects_ahead = effects_in_world;

    // Opaque meshes first, see-through ones after the decals, farthest first.
    std::vector<MeshRenderer*> opaque, clear;
    for (MeshRenderer* m : world.find_all<MeshRenderer>()) (m->color.a < 0.999f ? clear : opaque).push_back(m);
    sort_near_first(opaque, view);
    gather_meshes(opaque, view, far, frame.opaque);
    gather_decals(world, view, far, frame.decals);
    if (!clear.empty()) {
        std::sort(clear.begin(), clear.end(), [&](const MeshRenderer* a, const MeshRenderer* b) {
            return length_squared(a->transform().position() - view.eye) > length_squared(b->transform().position() - view.eye);
        });
        gather_meshes(clear, view, far, frame.clear);
    }
    gather_particles(world, frame);
    matrices.clear();
    return frame;
}

// Of every surface there, in view or not, active or not.
std::vector<KindAhead> Renderer::Impl::unlinked_kinds(const World& world) const {
    std::vector<KindAhead> kinds;
    const auto add = [&](KindAhead k) {
        if (!surfaces.linked(k.kind) && std::find(kinds.begin(), kinds.end(), k) == kinds.end()) kinds.push_back(k);
    };
    for (const MeshRenderer* m : world.find_all<MeshRenderer>(true))
        add({surface_kind(m->pattern, SurfaceMode::mesh, m->gloss, m->variation), m->color.a < 0.999f});
    for (const Decal* d : world.find_all<Decal>(true)) add({surface_kind(d->pattern, decal_mode(d->blend), 0, 0)});
    return kinds;
}

// A speck (a millionth of a metre across, so it covers no pixel) of each kind linked ahead,
// in front of the view, in the list that draws it: what the first frame to show that kind
// would compile, compiled now.
void Renderer::Impl::add_kinds_ahead(SceneFrame& frame) {
    const View& v = frame.view;
    const GpuMesh& mesh = meshes.get({});
    const Mat4 speck = Mat4::trs(v.eye + v.forward * 2.0f, Quat::identity(), Vec3::one() * 1e-6f);
    for (const KindAhead& k : to_draw_ahead) {
        SurfaceDraw d;
        d.mesh = &mesh;
        d.model = speck;
        d.pattern = k.kind.pattern;
        d.mode = k.kind.mode;
        d.gloss = k.kind.gloss ? 1.0f : 0.0f;
        d.variation = k.kind.variation ? 1.0f : 0.0f;
        d.color.a = k.blended ? 0.5f : 1.0f;
        (d.mode != SurfaceMode::mesh ? frame.decals : k.blended ? frame.clear : frame.opaque).push_back(d);
    }
}

void Renderer::Impl::submit(const SceneFrame& frame, int width, int height) {
    stats = {};
    if (!frame.drawn || width <= 0 || height <= 0) return;
    const PostChain::Amounts& amounts = frame.amounts;
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    draw_width = width;
    draw_height = height;
    if (amounts.any()) {
        layer_scene = post.begin(width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, layer_scene);
        // Its colour is not cleared (the sky covers it): a tiling GPU need not load it either.
        const GLenum colour = GL_COLOR_ATTACHMENT0;
        glInvalidateFramebuffer(GL_FRAMEBUFFER, 1, &colour);
    } else {
        post.forget_history();
        // Only where effects may start (a race's cameras): elsewhere (the menus) it would make
        // the surfaces and compile programs for nothing.
        if (frame.effects_ahead) warm_up(frame, GLuint(target), width, height);
    }
    draw_scene(frame, width, height);
    layer_scene = 0;
    if (amounts.any()) stats.draw_calls += post.finish(amounts, GLuint(target), width, height);
    leave_plain_state(GLuint(target), width, height);
}

void Renderer::Impl::draw_scene(const SceneFrame& frame, int width, int height) {
    const View& view = frame.view;
    const SceneLook& env = frame.look;
    glViewport(0, 0, width, height);

    // Colour needs no clear: the sky, drawn after the opaque meshes where the depth stays
    // cleared, covers every pixel they leave.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // mesh_desc winds front faces clockwise on screen
    glDisable(GL_BLEND);

    set_environment(env, view);
    draw_meshes(frame.opaque);
    draw_sky(env, view);
    set_environment(env, view);
    draw_decals(frame.decals);
    if (!frame.clear.empty()) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
        draw_meshes(frame.clear);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    draw_particles(frame);
}

// The first frames with post effects would draw into surfaces not made yet, with programs that
// a software renderer has compiled only for the window's pixel format: long frames just as the
// effects start (the race's launch). While there are none, a step a frame does that work ahead,
// each within one pixel: the post chain's surfaces and passes, the particle layer made, its
// depth copied and it blended over the scene, particles drawn as they would be, in the layer
// and not, covering and adding light; then the scene drawn into the post chain's surface, again
// whenever surface programs were linked since, with a speck of each kind linked ahead (the
// launch's camera sees others than the countdown's). What lands in the target the scene then
// covers; the surfaces are cleared or drawn whole before they are read.
void Renderer::Impl::warm_up(const SceneFrame& frame, GLuint target, int width, int height) {
    enum { make_layer = PostChain::warm_steps, layer_depth, layer_blend, particles_drawn, scene = particles_drawn + 4 };
    // Not in a renderer's first frame: that has its own first draws.
    const int step = warm_step - 1;
    if (step < 0 || (step >= scene && surfaces.size() == warm_surfaces && to_draw_ahead.empty())) {
        warm_step = std::min(warm_step + 1, scene + 1);
        return;
    }
    warm_step = std::min(warm_step + 1, scene + 1);
    const Stats kept = stats;
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 1, 1);
    if (step < make_layer) {
        post.warm_up(step, target, width, height);
    } else {
        layer_scene = post.begin(width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, layer_scene);
    }
    if (step == make_layer) {
        layer.make(width, height);
    } else if (step == layer_depth) {
        layer.begin(post.scene_depth(), width, height);
    } else if (step == layer_blend) {
        layer.finish(layer_scene, width, height, {0, 0, width, height});
    } else if (step >= particles_drawn && step < scene) {
        // One sprite filling the view (in the layer) or a speck (not), covering or adding light.
        const int kind = step - particles_drawn;
        const View& v = frame.view;
        const Vec3 at = v.eye + v.forward * 2.0f;
        SceneFrame sprite;
        sprite.view = v;
        sprite.look = frame.look;
        sprite.particles.push_back({at.x, at.y, at.z, kind < 2 ? 8 * v.tan_y : 0.01f, 1, 1, 1, 0.5f});
        sprite.particle_batches.push_back({0, 1, kind % 2 == 1});
        draw_particles(sprite);
    } else if (step >= scene) {
        layer_scene = 0;  // its particles at full size: the layer is readied above
        SceneFrame with_ahead = frame;
        add_kinds_ahead(with_ahead);
        to_draw_ahead.clear();
        draw_scene(with_ahead, width, height);
        warm_surfaces = surfaces.size();
    }
    layer_scene = 0;
    glDisable(GL_SCISSOR_TEST);
    leave_plain_state(target, width, height);
    stats = kept;
}

// Plain state for whatever draws next (the UI).
void Renderer::Impl::leave_plain_state(GLuint target, int width, int height) {
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
    glUseProgram(0);
}

std::unique_ptr<Renderer> Renderer::create(std::string& error, bool make_noise) {
    auto impl = std::make_unique<Impl>();
    if (!impl->init(error, make_noise)) return nullptr;
    return std::unique_ptr<Renderer>(new Renderer(std::move(impl)));
}

void Renderer::set_noise_texture(unsigned texture) {
    if (impl_->noise_texture) glDeleteTextures(1, &impl_->noise_texture);
    impl_->noise_texture = texture;
}

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

void Renderer::draw(const World& world, int width, int height) { submit(gather(world, width, height), width, height); }

int Renderer::link_ahead() {
    int linked = 0;
    for (const KindAhead& k : impl_->kinds_ahead) {
        if (!impl_->surfaces.linked(k.kind)) linked += impl_->surfaces.ready(k.kind) ? 1 : 0;
        // Where post effects may start, the warm-up draws it too, in their surface.
        if (impl_->effects_in_world) impl_->to_draw_ahead.push_back(k);
    }
    impl_->kinds_ahead.clear();
    return linked;
}

SceneFrame Renderer::gather(const World& world, int width, int height) { return impl_->gather(world, width, height); }

void Renderer::submit(const SceneFrame& frame, int width, int height) { impl_->submit(frame, width, height); }

void Renderer::submit_scene(const SceneFrame& frame, int width, int height, int top, int rows) {
    impl_->stats = {};
    if (!frame.drawn || width <= 0 || height <= 0) return;
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    if (rows > 0) impl_->set_band(frame.view, height, top, rows);
    impl_->draw_scene(frame, width, height);
    impl_->band.reset();
    impl_->leave_plain_state(GLuint(target), width, height);
}

void Renderer::submit_post(const SceneFrame& frame, unsigned scene, int width, int height, int offset_y) {
    impl_->stats = {};
    if (!frame.drawn || !frame.amounts.any() || width <= 0 || height <= 0) return;
    GLint target = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &target);
    impl_->stats.draw_calls = impl_->post.apply_once(frame.amounts, scene, width, height, offset_y);
    impl_->leave_plain_state(GLuint(target), width, height);
}

const Renderer::Stats& Renderer::stats() const { return impl_->stats; }

}  // namespace engine
