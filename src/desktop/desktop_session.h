#pragma once
// A game window wired to an engine: SDL video, the window and its GL context, the renderer as
// the engine's render step, SDL events into the engine's input, the UI service's draw list
// over the 3D picture, and app pause on minimise or focus loss. Whoever runs the engine (the
// play command, the script driver in window mode) owns one; main thread only.
//
// One frame: begin_frame() (events, window size), Engine::frame(dt) (which renders), then
// optionally capture() the picture, then present() (buffer swap, waits for vsync). F3 shows
// or hides the frame rate over everything. With the player's graphics, a window size the
// player drags is kept in the settings (not one full screen or maximising gives).

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "desktop/dragged_size.h"
#include "desktop/event_pump.h"
#if ONDRIVEL_HAVE_UI
#include "desktop/frame_overlay.h"
#endif
#include "desktop/window.h"
#include "platform/component.h"
#include "platform/settings.h"
#include "render/gl_renderer.h"

namespace ondrivel {

class DesktopSession {
  public:
    struct SdlVideo;
    struct Options {
        Window::Options window;
        // Off for screenshots and benchmarks, whose frames must run whatever the focus.
        bool pause_on_focus_loss = true;
        // Where F12 saves the picture (see screenshot_folder()); empty: F12 does nothing.
        std::filesystem::path screenshot_dir;
        // The player's graphics settings (when the engine has a Settings service) drive the
        // window, multisampling and vsync; off for screenshots and benchmarks, which keep
        // the window they were asked for.
        bool player_graphics = false;
        // Only the quality preset (multisampling) of them: a benchmark given a settings file.
        bool player_quality = false;
        // SDL video as start_video() left it; null: open() starts it.
        std::shared_ptr<SdlVideo> video;
        // With player_graphics, a size the player drags the window to is remembered once it
        // has stayed this many seconds of real time (a drag passes through many sizes), or
        // when the session ends.
        double remember_size_after = 1.0;
    };

    // SDL video could not start: there is no display (the caller may run headless instead).
    static bool display_available();
    // The same check, keeping SDL video started for the session that follows (pass it in
    // Options::video): starting it costs tens of milliseconds, too much to pay twice at every
    // start of the game. Null, with the reason in `error`, when there is no display.
    static std::shared_ptr<SdlVideo> start_video(std::string& error);
    // Null with the reason in `error` when SDL video, the window or GL 3.3 fails.
    static std::unique_ptr<DesktopSession> open(Engine& engine, const Options& options,
                                                std::string& error);
    ~DesktopSession();
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    void begin_frame();
    // The picture the last Engine::frame drew, row 0 at the top.
    Image capture() const;
    // Saves the frame as a screenshot when F12 went down in it, then swaps the buffers.
    void present();
    // Runs frames at real time until the app quits, or `max_seconds` of real time or
    // `max_frames` frames have run (0: no limit); returns the frames run. While the app is
    // paused it waits for events instead of running frames.
    long long run(double max_seconds = 0.0, long long max_frames = 0);

    Window& window() { return *window_; }
    GlRenderer& renderer() { return renderer_; }
    Vec2 drawable_size() const { return drawable_; }
    // Seconds spent building the UI draw list in the last frame (our code, not the driver's).
    double ui_seconds() const { return ui_seconds_; }
    // When the first buffer swap returned (monotonic_ns()); 0 before it.
    std::int64_t first_swap_ns() const { return first_swap_ns_; }

    // SDL's video and controller subsystems, started for the session's lifetime.
    struct SdlVideo {
        SdlVideo(const SdlVideo&) = delete;
        SdlVideo& operator=(const SdlVideo&) = delete;
        SdlVideo() = default;
        ~SdlVideo();
        bool start(std::string& error);
        bool started = false;
    };

  private:
    DesktopSession(Engine& engine, std::shared_ptr<SdlVideo> sdl, std::unique_ptr<Window> window,
                   const Options& options);
    EventPump::Handlers pump_handlers();
    void apply_graphics(const PlayerSettings& s);
    void toggle_fullscreen();
    // Not full screen, maximised or minimised.
    bool plain_window() const;
    void remember_dragged_size(std::chrono::steady_clock::time_point now);
    void keep_dragged_size(std::optional<std::pair<int, int>> size);

    // Declared in the order they start; they stop in reverse (pads, GL, window, SDL).
    Engine& engine_;
    std::shared_ptr<SdlVideo> sdl_;
    std::unique_ptr<Window> window_;
    Options options_;
    GlRenderer renderer_;
    EventPump pump_;
    UiDrawList ui_list_;
    Vec2 drawable_{1280.0f, 720.0f};
    double ui_seconds_ = 0.0;
    int settings_applier_ = 0;
    std::pair<int, int> applied_size_{0, 0};
    DraggedSize dragged_;
#if ONDRIVEL_HAVE_UI
    FrameOverlay overlay_;
#endif
    std::chrono::steady_clock::time_point last_begin_{};
    std::int64_t first_swap_ns_ = 0;
};

}  // namespace ondrivel
