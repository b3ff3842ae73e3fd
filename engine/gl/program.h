#pragma once
// Small GL helpers of the renderer and the UI painter: a linked shader program with its
// uniforms looked up once, and a full-screen triangle. GLES 3.0 only.

#include <GLES3/gl3.h>

#include <optional>
#include <string>
#include <string_view>

namespace engine::gl {

// Compiles and links a vertex and a fragment shader. Empty, with the compiler's log naming
// `name`, on failure.
[[nodiscard]] std::optional<GLuint> link_program(std::string_view name, const char* vertex_source,
                                                 const char* fragment_source, std::string& error);

// Lets the shader compiler go if programs were linked since the last call (once a frame is
// enough), and says whether it did: a software renderer keeps megabytes of built-in
// functions while shaders may still come, and makes them again, in a few milliseconds, for
// the next link.
bool release_compiler();

// A program that deletes itself.
class Program {
public:
    Program() = default;
    explicit Program(GLuint id) : id_(id) {}
    ~Program();
    Program(Program&& other) noexcept : id_(other.id_) { other.id_ = 0; }
    Program& operator=(Program&& other) noexcept;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    GLuint id() const { return id_; }
    GLint uniform(const char* name) const { return glGetUniformLocation(id_, name); }

private:
    GLuint id_ = 0;
};

// Draws one triangle covering the viewport (positions come from gl_VertexID).
void draw_fullscreen_triangle(GLuint empty_vao);

}  // namespace engine::gl
