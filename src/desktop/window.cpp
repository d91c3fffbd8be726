/*
 * Wraps one SDL window together with its OpenGL context. Window::open does all the steps that can
 * fail and builds the object only once both handles exist, so the other methods use them
 * unchecked. The destructor releases both.
 */
#include "desktop/window.h"

namespace ondrivel {

std::unique_ptr<Window> Window::open(const Options& o, std::string& error) {
    // SDL reads these attributes when the window and context are created, so they must be set
    // before either.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                     SDL_WINDOWPOS_CENTERED, o.width, o.height, flags);
    if (!w) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        error = std::string("cannot get an OpenGL 3.3 core context: ") + SDL_GetError();
        // No Window object owns the handle yet, so it is destroyed by hand, after SDL_GetError has
        // been read.
        SDL_DestroyWindow(w);
        return nullptr;
    }
    SDL_GL_MakeCurrent(w, ctx);
    // Adaptive vsync where offered, plain vsync otherwise.
    if (o.vsync) {
        // An interval of -1 asks for adaptive vsync; a nonzero result means it was refused, and 1
        // is tried instead.
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    SDL_SetWindowMinimumSize(w, 320, 180);
    return std::unique_ptr<Window>(new Window(w, ctx));
}

Window::~Window() {
    // The context goes first, while the window it was made for still exists.
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
}

Vec2 Window::size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return Vec2(w, h);
}

Vec2 Window::drawable_size() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return Vec2(w, h);
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::toggle_fullscreen() {
    SDL_SetWindowFullscreen(window_, fullscreen() ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void Window::swap() {
    SDL_GL_SwapWindow(window_);
}

}  // namespace ondrivel
