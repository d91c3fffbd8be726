#include "desktop/desktop_session.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <ctime>

#include "desktop/screenshot.h"
#include "desktop/start_bench.h"

#include "engine/crash_report.h"
#include "engine/lazy_library.h"
#include "engine/settings_hub.h"

#if ONDRIVEL_HAVE_UI
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "ui/ui_system.h"
#endif

namespace ondrivel {

DesktopSession::SdlVideo::~SdlVideo() {
    if (!started) return;
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool DesktopSession::SdlVideo::start(std::string& error) {
    // SDL is opened here, not at start (headless runs never need it): missing, it is reported
    // like a missing display.
    if (!lazy_load(lazy_sdl2, error)) return false;
    // The screen saver stays on unless a scene asks for the screen to stay awake.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool asked_for_driver = asked && *asked;
    // On X11 alone, skip SDL's Wayland probe and the complaint it prints.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool has_x11 = x11 && *x11, has_wayland = wayland && *wayland;
    // With neither, SDL would find no display either, only after a Wayland probe that prints
    // its complaint on the terminal; SDL_VIDEODRIVER still reaches a console's kmsdrm.
    if (!asked_for_driver && !has_x11 && !has_wayland) {
        error = "no display (DISPLAY and WAYLAND_DISPLAY are not set)";
        return false;
    }
    if (!asked_for_driver && has_x11 && !has_wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    started = true;
    // Without a display SDL falls back to drawing off screen; nobody would see that window, so
    // it counts as no display unless SDL_VIDEODRIVER asked for it.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (!asked_for_driver && (name == "offscreen" || name == "dummy")) {
        error = "no display (SDL found only its " + name + " driver)";
        return false;
    }
    // Pads are a bonus: without them the game still runs.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    return true;
}

bool DesktopSession::display_available() {
    SdlVideo probe;
    std::string error;
    return probe.start(error);
}

std::shared_ptr<DesktopSession::SdlVideo> DesktopSession::start_video(std::string& error) {
    auto video = std::make_shared<SdlVideo>();
    if (!video->start(error)) return nullptr;
    return video;
}

std::unique_ptr<DesktopSession> DesktopSession::open(Engine& engine, const Options& options,
                                                     std::string& error) {
    std::shared_ptr<SdlVideo> sdl = options.video;
    if (!sdl || !sdl->started) {
        sdl = std::make_shared<SdlVideo>();
        if (!sdl->start(error)) return nullptr;
    }
    auto window = Window::open(options.window, error);
    if (!window) return nullptr;
    Options kept = options;
    kept.video = nullptr;  // the session holds it as sdl_, stopped after the window
    std::unique_ptr<DesktopSession> s(
        new DesktopSession(engine, std::move(sdl), std::move(window), kept));
    if (!s->renderer_.init(error)) {
        error = "the renderer cannot start: " + error;
        return nullptr;
    }
    // A bug report starts from this line: which build, on which display and GL driver.
    set_crash_report_renderer(s->renderer_.driver_description());
    const char* driver = SDL_GetCurrentVideoDriver();
    engine.log().info(std::string("ondrivel ") + ONDRIVEL_VERSION + ": video driver " +
                      (driver ? driver : "unknown") + ", GL renderer " +
                      s->renderer_.driver_description());
    return s;
}

EventPump::Handlers DesktopSession::pump_handlers() {
    EventPump::Handlers h;
    h.quit = [this] { engine_.app().quit(); };
    h.pause = [this](bool paused) {
        if (!options_.pause_on_focus_loss) return;
        engine_.set_app_paused(paused);
        if (auto* audio = engine_.service<Audio>()) audio->set_paused(paused);
    };
    h.toggle_fullscreen = [this] { toggle_fullscreen(); };
    h.capture_key = [this](Key key) {
        Settings* s = engine_.service<Settings>();
        return s && s->offer_key(key);
    };
    h.capture_pad_button = [this](PadButton button) {
        Settings* s = engine_.service<Settings>();
        return s && s->offer_pad_button(button);
    };
#if ONDRIVEL_HAVE_UI
    h.toggle_frame_overlay = [this] { overlay_.toggle(); };
#endif
    return h;
}

DesktopSession::DesktopSession(Engine& engine, std::shared_ptr<SdlVideo> sdl,
                               std::unique_ptr<Window> window, const Options& options)
    : engine_(engine),
      sdl_(std::move(sdl)),
      window_(std::move(window)),
      options_(options),
      renderer_(&engine.log()),
      pump_(engine.input(), pump_handlers()),
      dragged_({static_cast<int>(window_->size().x), static_cast<int>(window_->size().y)},
               options.remember_size_after) {
    // Apply what the app was asked before the window existed.
    engine_.app().set_keep_screen_awake(engine_.app().keep_screen_awake());
    engine_.set_prefs_saved_once_shown(true);
    drawable_ = window_->drawable_size();
    engine_.set_renderer([this] {
        renderer_.render(engine_, static_cast<int>(drawable_.x), static_cast<int>(drawable_.y));
    });
    renderer_.set_ui_source([this](Vec2 size) -> const UiDrawList* {
#if ONDRIVEL_HAVE_UI
        UiSystem* ui = engine_.service<UiSystem>();
        if (!ui) return nullptr;
        const auto t0 = std::chrono::steady_clock::now();
        ui_list_.clear();
        ui->set_screen_size(size);
        ui->build_draw_list(ui_list_);
        overlay_.draw(ui_list_, ui->font(), size);
        ui_seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        return &ui_list_;
#else
        (void)size;
        return nullptr;
#endif
    });
    if (auto* hub = engine_.service<SettingsHub>()) {
        // The window opened at the settings' size, or at one asked for this run only (--size),
        // which the first applying must not undo.
        applied_size_ = {hub->current().window_width, hub->current().window_height};
        settings_applier_ = hub->add_applier([this](const PlayerSettings& s) {
            if (options_.player_graphics)
                apply_graphics(s);
            else if (options_.player_quality)
                renderer_.set_multisample(multisample_count(s.quality));
        });
    }
}

void DesktopSession::apply_graphics(const PlayerSettings& s) {
    renderer_.set_multisample(multisample_count(s.quality));
    if (s.vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
    const bool was_fullscreen = window_->fullscreen();
    if (was_fullscreen != s.fullscreen) window_->toggle_fullscreen();
    // Only a size the player chose moves the window: one they dragged stays as it is.
    const std::pair<int, int> size{s.window_width, s.window_height};
    if (!s.fullscreen && size != applied_size_) {
        SDL_SetWindowSize(window_->sdl(), size.first, size.second);
        SDL_SetWindowPosition(window_->sdl(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        applied_size_ = size;
        dragged_.known(size);
    } else if (was_fullscreen && !s.fullscreen) {
        // Back from full screen at the remembered size: without a window manager to restore
        // it, the window would keep the screen's size and that would pass for a drag.
        SDL_SetWindowSize(window_->sdl(), size.first, size.second);
        dragged_.known(size);
    }
}

bool DesktopSession::plain_window() const {
    const Uint32 flags = SDL_GetWindowFlags(window_->sdl());
    return !(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED |
                      SDL_WINDOW_MINIMIZED));
}

void DesktopSession::remember_dragged_size(std::chrono::steady_clock::time_point now) {
    if (!options_.player_graphics) return;
    const Vec2 at = window_->size();
    keep_dragged_size(dragged_.seen({static_cast<int>(at.x), static_cast<int>(at.y)},
                                    plain_window(),
                                    std::chrono::duration<double>(now.time_since_epoch()).count()));
}

void DesktopSession::keep_dragged_size(std::optional<std::pair<int, int>> size) {
    Settings* settings = engine_.service<Settings>();
    if (!size || !settings) return;
    PlayerSettings s = settings->current();
    if (s.fullscreen || (s.window_width == size->first && s.window_height == size->second)) return;
    s.window_width = size->first;
    s.window_height = size->second;
    // The window is there already: the settings only learn where.
    applied_size_ = *size;
    std::string problem;
    if (!settings->change(s, problem)) engine_.log().warn("window size not saved: " + problem);
}

void DesktopSession::toggle_fullscreen() {
    Settings* settings = engine_.service<Settings>();
    if (!options_.player_graphics || !settings) {
        window_->toggle_fullscreen();
        return;
    }
    // Remembered like the settings screen's switch.
    PlayerSettings s = settings->current();
    s.fullscreen = !window_->fullscreen();
    std::string problem;
    settings->change(s, problem);
}

DesktopSession::~DesktopSession() {
    // Closed straight after a drag: the size is the player's all the same.
    if (options_.player_graphics) keep_dragged_size(dragged_.settle_now(plain_window()));
    if (settings_applier_)
        if (auto* hub = engine_.service<SettingsHub>()) hub->remove_applier(settings_applier_);
    engine_.set_renderer(nullptr);
    renderer_.set_ui_source(nullptr);
    engine_.set_prefs_saved_once_shown(false);  // saves what the last frame wrote
}

void DesktopSession::begin_frame() {
    const auto now = std::chrono::steady_clock::now();
#if ONDRIVEL_HAVE_UI
    if (last_begin_ != std::chrono::steady_clock::time_point{})
        overlay_.frame_took(std::chrono::duration<double>(now - last_begin_).count());
#endif
    last_begin_ = now;
    drawable_ = window_->drawable_size();
    pump_.set_window_size(window_->size(), drawable_);
#if ONDRIVEL_HAVE_UI
    // Hit tests in this frame's steps use the size the picture will have.
    if (UiSystem* ui = engine_.service<UiSystem>()) ui->set_screen_size(drawable_);
#endif
    pump_.pump();
    drawable_ = window_->drawable_size();  // a resize may have come with the events
    remember_dragged_size(now);
}

Image DesktopSession::capture() const {
    return renderer_.read_pixels(static_cast<int>(drawable_.x), static_cast<int>(drawable_.y));
}

void DesktopSession::present() {
#if ONDRIVEL_HAVE_UI
    // The window's own F3 never reaches the game; one a script presses does, and works alike.
    if (engine_.input().pressed(Action::FrameRate)) overlay_.toggle();
#endif
    if (!options_.screenshot_dir.empty() && engine_.input().pressed(Action::Screenshot)) {
        std::string error;
        const auto file =
            save_screenshot(capture(), options_.screenshot_dir, std::time(nullptr), error);
        if (file.empty()) {
            engine_.log().warn("screenshot not saved: " + error);
            show_screenshot_notice(engine_, "Screenshot not saved: " + error);
        } else {
            engine_.log().info("screenshot saved: " + file.string());
            show_screenshot_notice(engine_, "Screenshot saved: " + home_as_tilde(file));
        }
    }
    window_->swap();
    if (first_swap_ns_ == 0) first_swap_ns_ = monotonic_ns();
    engine_.frame_shown();
}

long long DesktopSession::run(double max_seconds, long long max_frames) {
    using clock = std::chrono::steady_clock;
    const auto start = clock::now();
    auto last = start;
    long long frames = 0;
    while (!engine_.app().quit_requested()) {
        begin_frame();
        const auto now = clock::now();
        if (max_seconds > 0.0 && std::chrono::duration<double>(now - start).count() >= max_seconds)
            break;
        if (engine_.app_paused()) {
            // Nothing moves while paused; sleep in the event queue rather than spin.
            SDL_WaitEventTimeout(nullptr, 100);
            last = clock::now();
            continue;
        }
        engine_.frame(frames == 0 ? 1.0 / 60.0 : std::chrono::duration<double>(now - last).count());
        last = now;
        present();
        if (++frames == max_frames) break;
    }
    return frames;
}

}  // namespace ondrivel
