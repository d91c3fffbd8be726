#pragma once
// Services of the application around the game: quitting, opening a URL, keeping the screen
// awake and network reachability. The desktop front end and the headless runs
// (engine/headless_app.h) each provide one; main thread only. App pause and resume reach components
// through their hooks (Component::on_app_pause), raised by the engine when the front end reports
// them.

#include <string>

namespace ondrivel {

enum class Reachability { NotReachable, ViaCarrier, ViaLocalArea };

class App {
  public:
    virtual ~App() = default;
    // Asks the frame loop to end after the current frame.
    virtual void quit() = 0;
    virtual bool quit_requested() const = 0;
    // Opens the URL outside the game (browser or store); only http, https and the store scheme
    // are allowed. Returns false when refused or when nothing could open it.
    virtual bool open_url(const std::string& url) = 0;
    virtual void set_keep_screen_awake(bool awake) = 0;
    virtual bool keep_screen_awake() const = 0;
    virtual Reachability reachability() const = 0;
};

// True for http:, https: and market: URLs, the only ones the game may open.
bool url_scheme_allowed(const std::string& url);

}  // namespace ondrivel
