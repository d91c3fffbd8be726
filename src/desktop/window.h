#pragma once
// The game window and its OpenGL 3.3 core context (SDL2). Open it after SDL's video is up;
// it owns the window and the context, main thread only.

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/math.h"

namespace ondrivel {

class Window {
  public:
    struct Options {
        std::string title = "Ondrivel";
        int width = 1280;
        int height = 720;
        bool fullscreen = false;
        bool vsync = true;
        bool resizable = true;
    };

    // Null with the reason in `error` when no window or no 3.3 core context can be had.
    static std::unique_ptr<Window> open(const Options& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Vec2 size() const;           // in SDL's window coordinates
    Vec2 drawable_size() const;  // in pixels
    void toggle_fullscreen();
    bool fullscreen() const;
    void swap();
    SDL_Window* sdl() const { return window_; }

  private:
    Window(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    SDL_Window* window_;
    SDL_GLContext context_;
};

}  // namespace ondrivel
