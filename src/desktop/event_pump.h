#pragma once
// Turns SDL events into the engine's input state and the app's pause, quit and fullscreen
// requests. Main thread, between frames; what it feeds shows at the next frame's start.
//
// The mouse is touch 0 (left button; movement in pixels) and also the hover pointer; real
// touches get ids from 1. Positions are drawable pixels with the origin bottom left. Keys use
// SDL's names. Game controllers feed "Pad A" ... "Pad Right" as keys (Pad B also as Escape,
// the back key) and their sticks and triggers as the axes "Pad LeftX", "Pad LeftY" (up is
// positive), "Pad RightX", "Pad RightY", "Pad LeftTrigger", "Pad RightTrigger" (0..1).

#include <SDL.h>

#include <functional>
#include <map>
#include <string>

#include "platform/input.h"

namespace ondrivel {

class EventPump {
  public:
    // What the events asked of the window and the app, beyond input.
    struct Handlers {
        std::function<void()> quit;
        std::function<void(bool paused)> pause;
        std::function<void()> toggle_fullscreen;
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

    // Sticks closer to the centre than this read 0.
    static constexpr float kStickDeadZone = 0.15f;

  private:
    Vec2 to_pixels(float window_x, float window_y) const;
    void feed_pad_button(Uint8 button, bool pressed);
    void feed_pad_axis(Uint8 axis, Sint16 value);
    void release_pad();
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
    std::map<std::string, int> pad_keys_held_;  // by name: how many pads hold it
};

}  // namespace ondrivel
