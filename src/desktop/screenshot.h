#pragma once
// F12 in the game window: the picture as a PNG under a new, timestamped name, and a short
// notice on screen saying where it went (or why it could not be saved). Main thread.

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/object.h"
#include "platform/render.h"

namespace ondrivel {

// $XDG_PICTURES_DIR/ondrivel, from the environment or else the user-dirs.dirs file of
// $XDG_CONFIG_HOME (~/.config); else <data_dir>/screenshots. Relative paths are ignored.
std::filesystem::path screenshot_folder(const std::filesystem::path& data_dir);

// "ondrivel-20261224-195501.png" for the local time `t`; from the second try on, "-2" ... is
// added before ".png".
std::string screenshot_name(std::time_t t, int attempt = 1);

// Writes `image` into `folder` (made when missing) under a name no file has yet; the file's
// path, or empty with the reason in `error`.
std::filesystem::path save_screenshot(const Image& image, const std::filesystem::path& folder,
                                      std::time_t now, std::string& error);

// `file` with the home folder written as "~", shorter to read on screen.
std::string home_as_tilde(const std::filesystem::path& file);

// Shows `text` at the bottom of the window for a few seconds of real time, over every scene.
void show_screenshot_notice(Engine& engine, const std::string& text);

class ScreenshotNotice : public Behaviour<ScreenshotNotice> {
  public:
    ScreenshotNotice() : Behaviour(kUpdate) {}
    static constexpr double kSeconds = 3.0;
    Ref<GameObject> panel;
    double hide_at = 0.0;  // real time
    void update() override;
};

}  // namespace ondrivel
