#pragma once
// The app services of the desktop build: quitting the frame loop, opening URLs in the user's
// browser (only http, https and the store scheme), the screen saver, and a best-effort network
// reachability check that never blocks. Main thread only.

#include <chrono>
#include <functional>
#include <string>

#include "platform/app.h"
#include "platform/log.h"

namespace ondrivel {

class DesktopApp : public App {
  public:
    // Opens a URL outside the game; true when something took it.
    using UrlOpener = std::function<bool(const std::string& url)>;

    // `opener` defaults to SDL_OpenURL, which starts the desktop's handler without a shell.
    // Refusals are logged to `log`, or to standard error while there is none.
    explicit DesktopApp(Log* log = nullptr, UrlOpener opener = {});
    // For an engine log made after the app (the app must exist before the engine).
    void set_log(Log* log) { log_ = log; }

    void quit() override { quit_ = true; }
    bool quit_requested() const override { return quit_; }
    bool open_url(const std::string& url) override;
    // Turns the screen saver off while awake (only once SDL video is up; remembered before).
    void set_keep_screen_awake(bool awake) override;
    bool keep_screen_awake() const override { return awake_; }
    // A network interface other than loopback is up with an address: local area; else none.
    // Read at most once a second, so polling it every frame costs nothing.
    Reachability reachability() const override;

  private:
    void warn(const std::string& line);
    Log* log_;
    UrlOpener opener_;
    bool quit_ = false;
    bool awake_ = false;
    mutable Reachability reachability_ = Reachability::NotReachable;
    mutable std::chrono::steady_clock::time_point checked_{};
    mutable bool ever_checked_ = false;
};

}  // namespace ondrivel
