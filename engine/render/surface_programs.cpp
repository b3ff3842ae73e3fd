/*
 * Links a surface program the first time its variant is asked for and keeps it in programs_,
 * failures included. fragment_source turns a variant into defines ahead of the shared shader text,
 * and use() binds the program and hands back the locations for its per-draw values. init() has to
 * come first, because link() writes the noise unit into each program. begin_frame() must run
 * before a frame's first use(), which uploads that frame's values to a program only when it is
 * first used.
 */
#include "engine/render/surface_programs.h"

#include "engine/log/log.h"
#include "engine/render/shaders.h"

namespace engine {

namespace {

bool decal_pattern(SurfacePattern p) {
    return p == SurfacePattern::none || p == SurfacePattern::glow || p == SurfacePattern::blob ||
           p == SurfacePattern::tire_marks;
}

// Decals of the decal patterns choose theirs by a uniform: one program a mode serves them all
// (a decal with another pattern gets a program of its own).
SurfaceVariant normalised(SurfaceVariant v) {
    // A glow decal and a tire mark decal alike in all else end up with the same key, while a mesh
    // keeps its pattern.
    if (v.mode != SurfaceMode::mesh && decal_pattern(v.pattern)) v.pattern = SurfacePattern::none;
    return v;
}

}  // namespace

std::string SurfacePrograms::fragment_source(const SurfaceVariant& variant) {
    const SurfaceVariant v = normalised(variant);
    const bool shared = v.mode != SurfaceMode::mesh && v.pattern == SurfacePattern::none;
    // A glow decal gets -1 and reads u_pattern, a checker decal gets 2, and a plain mesh gets 0.
    const int pattern = shared ? -1 : int(v.pattern);
    std::string source = "#version 300 es\n";
    source += "#define PATTERN " + std::to_string(pattern) + "\n";
    source += "#define MODE " + std::to_string(int(v.mode)) + "\n";
    source += std::string("#define GLOSS ") + (v.gloss ? "1" : "0") + "\n";
    source += std::string("#define VARIATION ") + (v.variation ? "1" : "0") + "\n";
    return source + shaders::surface_fragment;
}

bool SurfacePrograms::init(int noise_unit, std::string& error) {
    noise_unit_ = noise_unit;
    // Linking the default variant now shows at startup whether the context can run the shader.
    return link({}, error) != nullptr;
}

SurfacePrograms::Entry* SurfacePrograms::link(const SurfaceVariant& variant, std::string& error) {
    const std::string fragment = fragment_source(variant);
    auto linked = gl::link_program("surface", shaders::surface_vertex, fragment.c_str(), error);
    // The entry is made before the result is checked, so a failure is remembered and entry()
    // neither compiles nor logs it again.
    Entry& e = programs_[variant];
    if (!linked) {
        e.failed = true;
        return nullptr;
    }
    e.program = gl::Program(*linked);
    const gl::Program& p = e.program;
    // Listed by position, so the order must match the fields of Uniforms.
    e.per_draw = {p.uniform("u_model"),   p.uniform("u_normal_matrix"), p.uniform("u_repeat_step"),
                  p.uniform("u_first_copy"), p.uniform("u_extent"),  p.uniform("u_color"),         p.uniform("u_color2"),
                  p.uniform("u_pattern"), p.uniform("u_pattern_size"),  p.uniform("u_emission"),
                  p.uniform("u_gloss"),   p.uniform("u_variation")};
    e.view_proj = p.uniform("u_view_proj");
    e.eye = p.uniform("u_eye");
    e.sun_dir = p.uniform("u_sun_dir");
    e.sun_color = p.uniform("u_sun_color");
    e.ambient_sky = p.uniform("u_ambient_sky");
    e.ambient_ground = p.uniform("u_ambient_ground");
    e.sky_top = p.uniform("u_sky_top");
    e.sky_horizon = p.uniform("u_sky_horizon");
    e.fog_color = p.uniform("u_fog_color");
    e.fog = p.uniform("u_fog");
    // glUniform1i writes to the program in use, so binding comes first; the value then stays with
    // the program.
    glUseProgram(p.id());
    glUniform1i(p.uniform("u_noise"), noise_unit_);
    e.frame = frame_number_ - 1;  // holds no frame's values yet
    return &e;
}

void SurfacePrograms::begin_frame(const SurfaceFrame& frame) {
    frame_ = frame;
    // The new number makes every program's values stale at once, without touching programs this
    // frame may not use.
    ++frame_number_;
}

// Writes to the bound program, so use() binds e before calling this.
void SurfacePrograms::upload_frame(Entry& e) const {
    const SurfaceFrame& f = frame_;
    glUniformMatrix4fv(e.view_proj, 1, GL_FALSE, f.view_proj.data());
    glUniform3f(e.eye, f.eye.x, f.eye.y, f.eye.z);
    glUniform3f(e.sun_dir, f.sun_dir.x, f.sun_dir.y, f.sun_dir.z);
    auto colour = [](GLint at, Color c) { glUniform3f(at, c.r, c.g, c.b); };
    colour(e.sun_color, f.sun_color);
    colour(e.ambient_sky, f.ambient_sky);
    colour(e.ambient_ground, f.ambient_ground);
    colour(e.sky_top, f.sky_top);
    colour(e.sky_horizon, f.sky_horizon);
    colour(e.fog_color, f.fog_color);
    glUniform2f(e.fog, f.fog_start, f.fog_end);
}

bool SurfacePrograms::linked(const SurfaceVariant& variant) const { return programs_.contains(normalised(variant)); }

SurfacePrograms::Entry* SurfacePrograms::entry(const SurfaceVariant& variant) {
    const SurfaceVariant key = normalised(variant);
    if (auto it = programs_.find(key); it != programs_.end()) return it->second.failed ? nullptr : &it->second;
    std::string error;
    Entry* e = link(key, error);
    if (!e) log::error("renderer: {}; those surfaces are not drawn", error);
    return e;
}

bool SurfacePrograms::ready(const SurfaceVariant& variant) { return entry(variant) != nullptr; }

const SurfacePrograms::Uniforms* SurfacePrograms::use(const SurfaceVariant& variant) {
    Entry* e = entry(variant);
    if (!e) return nullptr;
    glUseProgram(e->program.id());  // the same program again costs next to nothing
    // Uniforms belong to each program: one used for five draws in frame 7 uploads once, then again
    // when next used in frame 9.
    if (e->frame != frame_number_) {
        upload_frame(*e);
        e->frame = frame_number_;
    }
    return &e->per_draw;
}

}  // namespace engine
