// libepoxy, and through it the GL driver, is opened by the game's first GL call instead of at
// every start: a headless run, which draws nothing, neither maps it nor binds its three and a
// half thousand symbols (half a millisecond of a flight's start). The game calls GL through
// pointers of epoxy's own names, defined here; until that first call each points at a step that
// opens epoxy and takes its pointers over (epoxy's, which resolve themselves on their first
// call). Built with ONDRIVEL_LAZY_LIBS, as the stubs of SDL2 and fontconfig are.

#include <dlfcn.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

// Every GL function the renderer calls; a call to one missing here fails at link time.
#define ONDRIVEL_GL_FUNCTIONS(X)        \
    X(glActiveTexture)                  \
    X(glAttachShader)                   \
    X(glBindAttribLocation)             \
    X(glBindBuffer)                     \
    X(glBindFramebuffer)                \
    X(glBindRenderbuffer)               \
    X(glBindTexture)                    \
    X(glBindVertexArray)                \
    X(glBlendFuncSeparate)              \
    X(glBlitFramebuffer)                \
    X(glBufferData)                     \
    X(glBufferSubData)                  \
    X(glCheckFramebufferStatus)         \
    X(glClear)                          \
    X(glClearColor)                     \
    X(glCompileShader)                  \
    X(glCreateProgram)                  \
    X(glCreateShader)                   \
    X(glCullFace)                       \
    X(glDeleteBuffers)                  \
    X(glDeleteFramebuffers)             \
    X(glDeleteProgram)                  \
    X(glDeleteRenderbuffers)            \
    X(glDeleteShader)                   \
    X(glDeleteTextures)                 \
    X(glDeleteVertexArrays)             \
    X(glDepthFunc)                      \
    X(glDepthMask)                      \
    X(glDisable)                        \
    X(glDrawArrays)                     \
    X(glDrawElements)                   \
    X(glEnable)                         \
    X(glEnableVertexAttribArray)        \
    X(glFlush)                          \
    X(glFramebufferRenderbuffer)        \
    X(glFramebufferTexture2D)           \
    X(glFrontFace)                      \
    X(glGenBuffers)                     \
    X(glGenFramebuffers)                \
    X(glGenRenderbuffers)               \
    X(glGenTextures)                    \
    X(glGenVertexArrays)                \
    X(glGetIntegerv)                    \
    X(glGetProgramInfoLog)              \
    X(glGetProgramiv)                   \
    X(glGetShaderInfoLog)               \
    X(glGetShaderiv)                    \
    X(glGetString)                      \
    X(glGetUniformLocation)             \
    X(glLinkProgram)                    \
    X(glMultiDrawElements)              \
    X(glPixelStorei)                    \
    X(glReadBuffer)                     \
    X(glReadPixels)                     \
    X(glRenderbufferStorage)            \
    X(glRenderbufferStorageMultisample) \
    X(glScissor)                        \
    X(glShaderSource)                   \
    X(glTexImage2D)                     \
    X(glTexParameteri)                  \
    X(glTexSubImage2D)                  \
    X(glUniform1fv)                     \
    X(glUniform1i)                      \
    X(glUniform2f)                      \
    X(glUniform2fv)                     \
    X(glUniform3fv)                     \
    X(glUniform4fv)                     \
    X(glUniformMatrix3fv)               \
    X(glUniformMatrix4fv)               \
    X(glUseProgram)                     \
    X(glVertexAttribPointer)            \
    X(glViewport)

namespace {

void take_epoxy_over();
int (*epoxy_gl_version_in_epoxy)() = nullptr;

// A pointer's first target: opens epoxy, then makes the call the game asked for.
template <auto* Pointer, typename F>
struct FirstCall;
template <auto* Pointer, typename R, typename... A>
struct FirstCall<Pointer, R (*)(A...)> {
    static R call(A... a) {
        take_epoxy_over();
        return (*Pointer)(a...);
    }
};

}  // namespace

// The pointers stay this program's own: epoxy, opened privately, binds to its own.
#pragma GCC visibility push(hidden)
extern "C" {
#define ONDRIVEL_GL_POINTER(name) \
    decltype(epoxy_##name) epoxy_##name = &FirstCall<&epoxy_##name, decltype(epoxy_##name)>::call;
ONDRIVEL_GL_FUNCTIONS(ONDRIVEL_GL_POINTER)
#undef ONDRIVEL_GL_POINTER

int epoxy_gl_version(void) {
    take_epoxy_over();
    return epoxy_gl_version_in_epoxy();
}
}
#pragma GCC visibility pop

namespace {

[[noreturn]] void no_epoxy(const char* what) {
    const char* e = dlerror();
    std::fprintf(stderr, "ondrivel: cannot use OpenGL: %s (%s)\n", what, e ? e : "not found");
    std::abort();
}

void take_epoxy_over() {
    static std::once_flag once;
    std::call_once(once, [] {
        void* lib = dlopen("libepoxy.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!lib) no_epoxy("libepoxy.so.0 could not be loaded");
#define ONDRIVEL_GL_TAKE(name)                                                           \
    if (auto* theirs = static_cast<decltype(epoxy_##name)*>(dlsym(lib, "epoxy_" #name))) \
        epoxy_##name = *theirs;                                                          \
    else                                                                                 \
        no_epoxy("libepoxy lacks epoxy_" #name);
        ONDRIVEL_GL_FUNCTIONS(ONDRIVEL_GL_TAKE)
#undef ONDRIVEL_GL_TAKE
        epoxy_gl_version_in_epoxy = reinterpret_cast<int (*)()>(dlsym(lib, "epoxy_gl_version"));
        if (!epoxy_gl_version_in_epoxy) no_epoxy("libepoxy lacks epoxy_gl_version");
    });
}

}  // namespace
