#pragma once
// Services of the application around the game: quitting, opening a URL, keeping the screen
// awake and network reachability. The desktop front end and the headless runner each provide
// one; main thread only. App pause and resume reach components through their hooks
// (Component::on_app_pause), raised by the engine when the front end reports them.

#include <string>
#include <vector>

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

// The app of headless runs and tests: records what it was asked to do.
class HeadlessApp : public App {
  public:
    void quit() override { quit_ = true; }
    bool quit_requested() const override { return quit_; }
    bool open_url(const std::string& url) override;
    void set_keep_screen_awake(bool awake) override { awake_ = awake; }
    bool keep_screen_awake() const override { return awake_; }
    Reachability reachability() const override { return reachability_; }

    // Tests force the network off (or back on) with this.
    void set_reachability(Reachability r) { reachability_ = r; }
    // Every URL open_url accepted, in order.
    const std::vector<std::string>& opened_urls() const { return opened_; }

  private:
    bool quit_ = false;
    bool awake_ = false;
    Reachability reachability_ = Reachability::ViaLocalArea;
    std::vector<std::string> opened_;
};

}  // namespace ondrivel
