#pragma once
// Turns SDL events into the engine's input state and the app's pause, quit and fullscreen
// requests. Main thread, between frames; what it feeds shows at the next frame's start.
//
// The mouse is touch 0 (left button; movement in pixels) and also the hover pointer; real
// touches get ids from 1. Positions are drawable pixels with the origin bottom left. Keys are
// read by position: SDL's scancodes are the places Input keeps (platform/keys.h), handed over
// as they come; what each place does is the bindings' business. Game controllers feed their
// buttons as they come, and their sticks (up is positive) and triggers (0..1) as they read,
// without a dead zone: the pilot input cuts it off. The keys that do full screen (F11) and the
// frame rate (F3) are the window's: they work here and the game never sees them.

#include <SDL.h>

#include <functional>
#include <map>
#include <set>

#include "platform/input.h"

namespace ondrivel {

class EventPump {
  public:
    // What the events asked of the window and the app, beyond input.
    struct Handlers {
        std::function<void()> quit;
        std::function<void(bool paused)> pause;
        std::function<void()> toggle_fullscreen;
        // A key (by position) or pad button went down: true when the settings screen took it
        // for a rebinding, and the game must not see it.
        std::function<bool(Key key)> capture_key;
        std::function<bool(PadButton button)> capture_pad_button;
        std::function<void()> toggle_frame_overlay;  // F3
    };

    EventPump(Input& input, Handlers handlers);
    ~EventPump();
    EventPump(const EventPump&) = delete;
    EventPump& operator=(const EventPump&) = delete;

    // Window size in SDL's coordinates and in drawable pixels (they differ on high-DPI).
    void set_window_size(Vec2 window, Vec2 drawable);
    // Drains SDL's queue.
    void pump();
    void handle(const SDL_Event& event);
    bool paused() const { return minimised_ || unfocused_; }

  private:
    Vec2 to_pixels(float window_x, float window_y) const;
    void handle_mouse_button(const SDL_MouseButtonEvent& button);
    void handle_mouse_motion(const SDL_MouseMotionEvent& motion);
    void handle_finger(const SDL_TouchFingerEvent& finger);
    void open_pad(int device);
    void close_pad(SDL_JoystickID id);
    void handle_window_event(const SDL_WindowEvent& window);
    void feed_pad_button(Uint8 button, bool pressed);
    void feed_pad_axis(Uint8 axis, Sint16 value);
    void feed_key_position(SDL_Scancode position, bool down);
    void release_keys();
    void update_pause();

    Input& input_;
    Handlers handlers_;
    Vec2 window_{1280.0f, 720.0f};
    Vec2 drawable_{1280.0f, 720.0f};
    bool mouse_down_ = false;
    bool minimised_ = false;
    bool unfocused_ = false;
    bool was_paused_ = false;
    std::map<SDL_FingerID, int> fingers_;
    int next_finger_ = 1;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::set<Key> held_keys_;  // fed down and not yet up
};

}  // namespace ondrivel
