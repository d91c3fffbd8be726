#pragma once
// The App of headless runs and tests: nothing leaves the process, every request is recorded.
// Main thread only.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/app.h"

namespace ondrivel {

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
    // Told of every URL the game asks to open, and whether it was taken (--trace); null: none.
    void set_link_observer(std::function<void(const std::string& url, bool opened)> observer) {
        link_observer_ = std::move(observer);
    }

  private:
    bool quit_ = false;
    bool awake_ = false;
    Reachability reachability_ = Reachability::ViaLocalArea;
    std::vector<std::string> opened_;
    std::function<void(const std::string&, bool)> link_observer_;
};

}  // namespace ondrivel
