/*
 * Builds the one GLSL program that draws UI quads and tells GL how a UiVertex is laid out. The
 * attribute locations 0 to 4 fixed in the vertex shader are the ones set_ui_vertex_layout fills,
 * so shader, layout and struct must change together. The fragment shader first discards what the
 * fill cuts away, then takes an atlas texel, glyph coverage or the plain colour by mode.
 */
#include "engine/ui_draw/ui_shader.h"

#include "engine/gl/program.h"

#include <GLES3/gl3.h>

#include <cstddef>

namespace engine {

namespace {

// Maps pixels to clip space: on an 800 wide screen x = 0, 400 and 800 become -1, 0 and 1. Both
// spaces have y up, so nothing is flipped. v_fill is flat, taken from one vertex of a triangle, so
// a quad's corners must agree on it.
constexpr const char* vertex_source = R"(#version 300 es
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_local;
layout(location = 3) in vec4 a_color;
layout(location = 4) in vec4 a_fill;
uniform vec2 u_screen;
out vec2 v_uv;
out vec2 v_local;
out vec4 v_color;
flat out vec4 v_fill;
void main() {
    gl_Position = vec4(a_position / u_screen * 2.0 - 1.0, 0.0, 1.0);
    v_uv = a_uv;
    v_local = a_local;
    v_color = a_color;
    v_fill = a_fill;
}
)";

// filled() is Image::filled_at, line for line.
constexpr const char* fragment_source = R"(#version 300 es
precision highp float;
uniform sampler2D u_page;
uniform sampler2D u_glyphs;
in vec2 v_uv;
in vec2 v_local;
in vec4 v_color;
flat in vec4 v_fill;
out vec4 o_color;

vec2 edge_direction(int origin) {
    if (origin == 1) return vec2(1.0, 0.0);
    if (origin == 2) return vec2(0.0, 1.0);
    if (origin == 3) return vec2(-1.0, 0.0);
    return vec2(0.0, -1.0);
}

bool filled(vec2 p, int method, float amount, int flags) {
    if (method == 0) return true;
    int origin = flags % 4;
    bool clockwise = flags >= 4;
    if (method == 1) return origin == 1 ? p.x >= 1.0 - amount : p.x <= amount;
    if (method == 2) return origin == 2 ? p.y >= 1.0 - amount : p.y <= amount;
    vec2 start = edge_direction(origin);
    vec2 d = p - vec2(0.5);
    float turn = atan(start.x * d.y - start.y * d.x, dot(start, d)) / 6.28318530718;
    if (turn < 0.0) turn += 1.0;
    if (clockwise && turn > 0.0) turn = 1.0 - turn;
    return turn <= amount;
}

void main() {
    int mode = int(v_fill.x + 0.5);
    if (!filled(v_local, int(v_fill.y + 0.5), v_fill.z, int(v_fill.w + 0.5))) discard;
    vec4 c;
    if (mode == 0) c = texture(u_page, v_uv) * v_color;
    else if (mode == 1) c = texture(u_glyphs, v_uv).r * v_color;
    else c = v_color;
    o_color = c;
}
)";

}  // namespace

bool make_ui_program(UiProgram& out, std::string& error) {
    const auto linked = gl::link_program("UI", vertex_source, fragment_source, error);
    // On failure `out` is left as it was.
    if (!linked) return false;
    const GLuint program = *linked;
    out.program = program;
    out.screen = glGetUniformLocation(program, "u_screen");
    out.page = glGetUniformLocation(program, "u_page");
    out.glyphs = glGetUniformLocation(program, "u_glyphs");
    return true;
}

void set_ui_vertex_layout() {
    const auto stride = GLsizei(sizeof(UiVertex));
    // With a vertex buffer bound, GL reads the pointer argument as a byte offset into it.
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, local_x)));
    glEnableVertexAttribArray(3);
    // Normalised, so a byte of 255 reaches the shader as 1.0.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(UiVertex, rgba)));
    glEnableVertexAttribArray(4);
    // One vec4 reads mode, fill_method, fill_amount and fill_flags, so these four floats must stay
    // adjacent and in this order.
    glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(UiVertex, mode)));
}

}  // namespace engine
