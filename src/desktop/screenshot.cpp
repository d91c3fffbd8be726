/*
 * Names and writes the screenshot file and shows the notice about it. screenshot_folder picks the
 * place, save_screenshot finds a free name there and writes the PNG, and home_as_tilde shortens a
 * path for display. show_screenshot_notice builds its canvas on first use and reuses it
 * afterwards, while ScreenshotNotice::update hides the panel when its time is up. In a build
 * without the UI the notice does nothing.
 */
#include "desktop/screenshot.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "platform/engine.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "render/png_file.h"
#if ONDRIVEL_HAVE_UI
#include "ui/theme.h"
#endif

namespace ondrivel {

namespace fs = std::filesystem;

namespace {

// Unset and empty variables both come back as "", so callers need one test for the two.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Normal form without a trailing separator, so "/home/a/" and "/home/a" compare equal.
fs::path plain(const std::string& path) {
    // Works on the text alone: the disk is not touched and symbolic links are not followed. The
    // size test keeps the root "/" from being stripped to nothing.
    std::string s = fs::path(path).lexically_normal().string();
    while (s.size() > 1 && s.back() == '/') s.pop_back();
    return s;
}

// XDG_PICTURES_DIR as user-dirs.dirs sets it: XDG_PICTURES_DIR="$HOME/Pictures".
fs::path pictures_from_user_dirs() {
    const std::string home = env("HOME");
    // A relative XDG_CONFIG_HOME counts as unset, and ~/.config is used instead.
    fs::path config = env("XDG_CONFIG_HOME");
    if (config.empty() || !config.is_absolute()) {
        if (home.empty()) return {};
        config = fs::path(home) / ".config";
    }
    // A missing file needs no check: getline fails at once and the function returns an empty path.
    std::ifstream in(config / "user-dirs.dirs");
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_PICTURES_DIR=";
        // rfind from position 0 is a "starts with" test, so commented or indented lines are passed
        // over.
        if (line.rfind(key, 0) != 0) continue;
        std::string v = line.substr(key.size());
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
        // With HOME=/home/a, "$HOME/Pictures" loses its first 5 characters and becomes
        // "/home/a/Pictures".
        if (v.rfind("$HOME", 0) == 0) {
            if (home.empty()) return {};
            v = home + v.substr(5);
        }
        // The first matching line decides; later ones are not read.
        const fs::path dir = plain(v);
        // Set to the home folder itself, the pictures folder is switched off.
        if (!dir.is_absolute() || (!home.empty() && dir == plain(home))) return {};
        return dir;
    }
    return {};
}

}  // namespace

fs::path screenshot_folder(const fs::path& data_dir) {
    fs::path pictures = env("XDG_PICTURES_DIR");
    // The file is read only when the environment gives no absolute path.
    if (pictures.empty() || !pictures.is_absolute()) pictures = pictures_from_user_dirs();
    if (!pictures.empty()) return pictures / "ondrivel";
    return data_dir / "screenshots";
}

std::string screenshot_name(std::time_t t, int attempt) {
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string("ondrivel-") + stamp;
    // The first try has no suffix, so the numbering on disk starts at "-2".
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + ".png";
}

fs::path save_screenshot(const Image& image, const fs::path& folder, std::time_t now,
                         std::string& error) {
    std::error_code ec;
    // A folder that already exists is no error here.
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot make " + folder.string() + ": " + ec.message();
        return {};
    }
    // Several in one second get -2, -3 ...; an existing file is never replaced.
    for (int attempt = 1; attempt <= 100; ++attempt) {
        const fs::path file = folder / screenshot_name(now, attempt);
        // Separates a name already in use, where the next number may work, from a failure such as
        // a full disk, where trying again would not help. In the second case `error` keeps the
        // writer's reason.
        bool taken = false;
        if (write_new_png(image, file, error, &taken)) return file;
        if (!taken) return {};
    }
    error = "too many screenshots in one second in " + folder.string();
    return {};
}

std::string home_as_tilde(const fs::path& file) {
    const std::string home = plain(env("HOME")).string();
    const std::string f = file.string();
    // The character after the home folder must be a slash: with home /home/a, "/home/a/x.png"
    // becomes "~/x.png" but "/home/ab/x.png" stays whole. An empty home or "/" is never shortened.
    if (home.size() > 1 && f.size() > home.size() && f.rfind(home, 0) == 0 && f[home.size()] == '/')
        return "~" + f.substr(home.size());
    return f;
}

void ScreenshotNotice::update() {
    GameObject* p = panel.get();
    if (p && p->active_self() && engine().time().real_time() >= hide_at) p->set_active(false);
}

void show_screenshot_notice(Engine& engine, const std::string& text) {
#if ONDRIVEL_HAVE_UI
    // Only the panel is ever hidden, not this root, which also carries the ScreenshotNotice that
    // does the hiding.
    GameObject* root = engine.find("ScreenshotNoticeCanvas");
    if (!root) {
        // Above every scene's canvases (but under the save notice), taking no presses.
        root = &ui::canvas(engine, "ScreenshotNoticeCanvas", 990);
        GameObject& panel = ui::image(*root, "ScreenshotNotice", Vec2(0.5f, 0.0f),
                                      Vec2(0.0f, 44.0f), Vec2(980.0f, 48.0f), theme::kNotice);
        if (auto* g = panel.get_component<UiImage>()) g->raycast_target = false;
        GameObject& label =
            ui::label(panel, "Text", "", Vec2(0.5f, 0.5f), Vec2(0.0f), Vec2(940.0f, 40.0f), 22.0f);
        if (auto* t = label.get_component<Text>()) {
            t->raycast_target = false;
            t->best_fit = true;  // one line, smaller when the path is long
            t->wrap = false;
        }
        root->add_component<ScreenshotNotice>().panel = panel;
        engine.keep_across_loads(*root);
    }
    auto* notice = root->get_component<ScreenshotNotice>();
    GameObject* panel = notice ? notice->panel.get() : nullptr;
    if (!panel) return;
    // The panel may still be hidden from the last notice, so the new text is in place before it is
    // shown.
    if (auto* t = panel->get_component_in_children<Text>(true)) t->text = text;
    panel->set_active(true);
    // A second notice replaces the first and starts the three seconds again.
    notice->hide_at = engine.time().real_time() + ScreenshotNotice::kSeconds;
#else
    (void)engine;
    (void)text;
#endif
}

}  // namespace ondrivel
