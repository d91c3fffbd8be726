#pragma once
// Turns SDL events into the engine's input state and the app's pause, quit and fullscreen
// requests. Main thread, between frames; what it feeds shows at the next frame's start.
//
// The mouse is touch 0 (left button; movement in pixels) and also the hover pointer; real
// touches get ids from 1. Positions are drawable pixels with the origin bottom left. Keys are
// read by position: a key feeds the name SDL gives its position on a US keyboard ("W" for the
// key right of Q there, Z on AZERTY), or the key slots the player moved onto it. Game
// controllers feed "Pad A" ... "Pad Right" as keys (Pad B also as Escape, the back key), or
// the pad slots moved onto a button, and their sticks and triggers as the axes "Pad LeftX",
// "Pad LeftY" (up is positive), "Pad RightX", "Pad RightY", "Pad LeftTrigger",
// "Pad RightTrigger" (0..1). Those are the names the game reads: the steering stick feeds
// "Pad LeftX/Y", the other stick "Pad RightX", the throttle's axis "Pad RightY" and the
// throttle's triggers the two trigger names, wherever the player put them (platform/settings.h).
// The sticks lose the input's one dead zone (a circle) and get its sensitivity here, and
// nowhere else.

#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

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
        std::function<bool(bool pad, const std::string& name)> capture;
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

    // Key slot -> key position, pad slot ("Pad A") -> pad button ("a"), as the player moved
    // them (platform/settings.h); keys held now are let go first.
    void set_bindings(const std::map<std::string, std::string>& keys,
                      const std::map<std::string, std::string>& pad_buttons);
    // Analogue action id -> its source ("steer" -> "right"...), as the player moved them;
    // unknown sources leave an action where it was by default.
    void set_pad_axes(const std::map<std::string, std::string>& pad_axes);
    // Whether SDL knows a key position or a pad button of this name.
    static bool is_key_name(const std::string& name);
    static bool is_pad_button_name(const std::string& name);

  private:
    Vec2 to_pixels(float window_x, float window_y) const;
    void feed_pad_button(Uint8 button, bool pressed);
    void feed_pad_axis(Uint8 axis, Sint16 value);
    void write_pad_axes();
    void feed_key_position(SDL_Scancode position, bool down);
    void release_keys();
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
    std::map<std::string, int> pad_keys_held_;                   // by name: how many pads hold it
    std::map<Uint8, std::vector<std::string>> pad_button_keys_;  // what a held button fed
    std::map<std::string, std::string> key_bindings_;
    std::map<std::string, std::string> pad_bindings_;
    std::map<SDL_Scancode, std::vector<std::string>> held_keys_;  // what a held key fed
    float raw_axes_[SDL_CONTROLLER_AXIS_MAX] = {};
    std::map<std::string, std::string> pad_axes_;
    // Where each analogue action reads from, resolved from pad_axes_.
    bool steer_right_ = false;
    int throttle_axis_ = SDL_CONTROLLER_AXIS_RIGHTY;  // or -1: none
    int throttle_up_ = SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
    int throttle_down_ = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
};

}  // namespace ondrivel
