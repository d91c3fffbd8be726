/*
 * Compiles a vertex and a fragment shader and links them into one program, then answers uniform
 * lookups by name from a cache. A stage that fails stops the build with the driver's log in the
 * error text, and lookups only make sense once a build has succeeded.
 */
#include "render/gl_program.h"

#include <vector>

namespace ondrivel {

namespace {

GLuint compile(GLenum kind, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // A driver may report a log length of 0; one zero byte still gives an empty, terminated
        // string to append.
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                " shader: " + log.data();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_) glDeleteProgram(id_);
}

bool GlProgram::build(const char* vertex_source, const char* fragment_source, std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex_source, error);
    if (!vs) return false;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment_source, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    // Attribute slots fixed here so every vertex layout can share them.
    glBindAttribLocation(id_, 0, "a_position");
    glBindAttribLocation(id_, 1, "a_normal");
    glBindAttribLocation(id_, 2, "a_uv");
    glBindAttribLocation(id_, 3, "a_colour");
    glBindAttribLocation(id_, 4, "a_morph");
    glBindAttribLocation(id_, 5, "a_morph_normal");
    glBindAttribLocation(id_, 6, "a_morph_colour");
    // Attribute slots only take effect at link time, so they have to be bound before this call.
    glLinkProgram(id_);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint length = 0;
        glGetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
        std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
        glGetProgramInfoLog(id_, static_cast<GLsizei>(log.size()), nullptr, log.data());
        error = std::string("link: ") + log.data();
        glDeleteProgram(id_);
        // A zero id is how callers tell a failed build from a usable program.
        id_ = 0;
        return false;
    }
    return true;
}

GLint GlProgram::uniform(const char* name) {
    auto it = uniforms_.find(name);
    if (it != uniforms_.end()) return it->second;
    const GLint loc = glGetUniformLocation(id_, name);
    // A missing uniform is remembered too, as -1, so the driver is asked once per name.
    uniforms_.emplace(name, loc);
    return loc;
}

}  // namespace ondrivel
