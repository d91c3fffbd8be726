#pragma once
// A linked GLSL program and its uniform locations. Needs a current GL context; main thread.

#include <epoxy/gl.h>

#include <string>
#include <unordered_map>

namespace ondrivel {

class GlProgram {
  public:
    GlProgram() = default;
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;
    ~GlProgram();

    // Compiles and links; on failure returns false with the driver's log in `error`.
    bool build(const char* vertex_source, const char* fragment_source, std::string& error);
    GLuint id() const { return id_; }
    // -1 for a uniform the compiler removed; GL ignores writes to -1.
    GLint uniform(const char* name);

  private:
    GLuint id_ = 0;
    std::unordered_map<std::string, GLint> uniforms_;
};

}  // namespace ondrivel
