/*
 * Turns shader source into a linked program, owns it, and draws a full-screen triangle. On failure
 * link_program deletes what it made and puts the driver's log into error; on success the caller
 * owns the id and may hand it to a Program, which deletes it. A shared counter, kept without a
 * lock, tells release_compiler whether anything was linked since its last release.
 */
#include "engine/gl/program.h"

#include <vector>

namespace engine::gl {

namespace {
int links_since_release = 0;  // GL is used from one thread
std::optional<GLuint> compile(GLenum kind, const char* source, std::string_view name, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // At least one zeroed byte, so an empty log still gives a valid C string.
    std::vector<char> log(std::size_t(std::max(length, 1)));
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
    error = std::string(name) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") + " shader: " + log.data();
    glDeleteShader(shader);
    return std::nullopt;
}
}  // namespace

std::optional<GLuint> link_program(std::string_view name, const char* vertex_source, const char* fragment_source,
                                   std::string& error) {
    auto vs = compile(GL_VERTEX_SHADER, vertex_source, name, error);
    if (!vs) return std::nullopt;
    auto fs = compile(GL_FRAGMENT_SHADER, fragment_source, name, error);
    if (!fs) {
        glDeleteShader(*vs);
        return std::nullopt;
    }
    ++links_since_release;
    const GLuint program = glCreateProgram();
    glAttachShader(program, *vs);
    glAttachShader(program, *fs);
    glLinkProgram(program);
    // Deleting an attached shader only flags it; GL frees it along with the program.
    glDeleteShader(*vs);
    glDeleteShader(*fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok) return program;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(std::size_t(std::max(length, 1)));
    glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
    error = std::string(name) + " program: " + log.data();
    glDeleteProgram(program);
    return std::nullopt;
}

bool release_compiler() {
    // Shaders that fail to compile do not count, since link_program returns before raising the
    // counter.
    if (links_since_release == 0) return false;
    links_since_release = 0;
    glReleaseShaderCompiler();
    return true;
}

Program::~Program() {
    if (id_) glDeleteProgram(id_);
}

Program& Program::operator=(Program&& other) noexcept {
    if (this != &other) {
        // The program held so far would leak if its id were simply overwritten.
        if (id_) glDeleteProgram(id_);
        id_ = other.id_;
        other.id_ = 0;
    }
    return *this;
}

void draw_fullscreen_triangle(GLuint empty_vao) {
    glBindVertexArray(empty_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

}  // namespace engine::gl
