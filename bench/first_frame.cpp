// The least a game can do before its first frame: an SDL window with an OpenGL 3.3 core context,
// one clear and one swap. `ondrivel play --bench-start` starts it beside the game, the same way
// (a separate process, the spawn time in ONDRIVEL_START_CLOCK_NS), and weighs the game's first
// frame against it. Prints the same line as a measured game run; --size WxH as the game's.

#include <SDL.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

long long monotonic_ns() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 1280, height = 720;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--size") == 0 &&
            std::sscanf(argv[i + 1], "%dx%d", &width, &height) != 2) {
            std::fprintf(stderr, "first_frame: --size wants WIDTHxHEIGHT\n");
            return 2;
        }
    const char* clock = std::getenv("ONDRIVEL_START_CLOCK_NS");
    const long long started = clock ? std::atoll(clock) : monotonic_ns();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "first_frame: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow(
        "first frame", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "first_frame: %s\n", SDL_GetError());
        return 1;
    }
    using ClearColor = void (*)(float, float, float, float);
    using Clear = void (*)(unsigned);
    auto clear_color = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<Clear>(SDL_GL_GetProcAddress("glClear"));
    SDL_GL_SetSwapInterval(0);
    clear_color(0.2f, 0.3f, 0.4f, 1.0f);
    clear(0x00004000u | 0x00000100u);  // colour and depth
    SDL_GL_SwapWindow(window);
    std::printf("ondrivel play: first frame shown %.4f s after start\n",
                static_cast<double>(monotonic_ns() - started) * 1e-9);
    std::fflush(stdout);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
