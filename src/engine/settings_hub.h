#pragma once
// The Settings service: the player's settings in memory, applied through the appliers that
// whoever runs the engine registers (sound, input, window), and written through a saver (the
// settings file) after each change. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "platform/settings.h"

namespace ondrivel {

class SettingsHub : public Settings {
  public:
    using Applier = std::function<void(const PlayerSettings&)>;
    // Writes the settings somewhere lasting; false with the reason in `problem`.
    using Saver = std::function<bool(const PlayerSettings&, std::string& problem)>;

    explicit SettingsHub(PlayerSettings initial = {}, std::string file = {}, Saver saver = {});

    // Called at once with the current settings, then after every change, until removed by the
    // id it returns.
    int add_applier(Applier applier);
    void remove_applier(int id);

    const PlayerSettings& current() const override { return settings_; }
    bool change(const PlayerSettings& s, std::string& problem) override;
    // Applies `s` like change() but writes nothing: a default the run picked for this machine,
    // which the file keeps only once the player changes something.
    void adopt(const PlayerSettings& s);
    // Whether the graphics quality came from the file (or the player since); a run may pick
    // one for the machine only while it did not.
    bool quality_chosen() const { return quality_chosen_; }
    void set_quality_chosen(bool chosen) { quality_chosen_ = chosen; }
    std::string file() const override { return file_; }
    const std::vector<std::string>& file_problems() const override { return problems_; }
    void set_file_problems(std::vector<std::string> p) { problems_ = std::move(p); }

    bool screen_open() const override { return screen_open_; }
    void set_screen_open(bool open) override;

    void begin_capture(Capture kind) override;
    Capture capturing() const override { return capture_; }
    bool offer_key(Key key) override;
    bool offer_pad_button(PadButton button) override;
    std::string take_captured() override;
    void cancel_capture() override;

  private:
    PlayerSettings settings_;
    std::string file_;
    std::vector<std::string> problems_;
    Saver saver_;
    std::vector<std::pair<int, Applier>> appliers_;
    int next_applier_ = 1;
    bool screen_open_ = false;
    bool quality_chosen_ = false;
    Capture capture_ = Capture::None;
    std::string captured_;
};

}  // namespace ondrivel
