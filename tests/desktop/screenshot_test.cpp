/*
 * Checks where screenshots are put, how they are named and that saving never overwrites what is
 * there. The folder comes from the environment, then from the user's desktop folder settings, then
 * from the data folder, so each case sets those sources up afresh and restores the environment
 * afterwards. Saving is tested against a real scratch folder, with one fixed time so that every
 * save wants the same name and has to move on to a numbered one.
 */
#include "desktop/screenshot.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>

#include "render/png_file.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

// Sets or unsets an environment variable for one test and puts it back after.
class EnvVar {
  public:
    EnvVar(const char* name, std::optional<std::string> value) : name_(name) {
        // Copied before set() runs, because setenv may invalidate the pointer getenv returned.
        // When the variable was not set, old_ stays empty and the destructor unsets it again.
        if (const char* old = std::getenv(name)) old_ = old;
        set(value);
    }
    ~EnvVar() { set(old_); }
    void set(const std::optional<std::string>& v) {
        if (v)
            setenv(name_, v->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name has to outlive the object; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(ScreenshotTest, FolderFollowsThePicturesFolderElseTheDataFolder) {
    const fs::path dir = test::make_temp_dir("ondrivel-pictures");
    const fs::path config = dir / "config";
    fs::create_directories(config);
    const struct {
        std::optional<std::string> env;   // XDG_PICTURES_DIR
        std::optional<std::string> dirs;  // the XDG_PICTURES_DIR line of user-dirs.dirs
        fs::path want;
    } cases[] = {
        {"/pics", std::nullopt, "/pics/ondrivel"},
        {"/pics", "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/pics/ondrivel"},
        {std::nullopt, "XDG_PICTURES_DIR=\"$HOME/Bilder\"", "/home/pilot/Bilder/ondrivel"},
        {"", "XDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos/ondrivel"},
        {"relative", std::nullopt, "/data/screenshots"},
        {std::nullopt, std::nullopt, "/data/screenshots"},
        {std::nullopt, "XDG_PICTURES_DIR=\"$HOME/\"", "/data/screenshots"},  // switched off
        {std::nullopt, "XDG_PICTURES_DIR=\"Pictures\"", "/data/screenshots"},
    };
    // A fixed home makes the expected paths exact: "$HOME/Bilder" has to come out as
    // /home/pilot/Bilder.
    EnvVar home("HOME", "/home/pilot");
    EnvVar xdg_config("XDG_CONFIG_HOME", config.string());
    for (const auto& c : cases) {
        // Lives for one round of the loop. An empty value counts as unset and lets the file
        // decide, while a relative one is not used as a folder.
        EnvVar pictures("XDG_PICTURES_DIR", c.env);
        // Without this a row that has no file would read the one written for the row before.
        fs::remove(config / "user-dirs.dirs");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before screenshot_folder() reads it.
        if (c.dirs)
            std::ofstream(config / "user-dirs.dirs")
                << "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                << *c.dirs << "\n";
        EXPECT_EQ(screenshot_folder("/data"), c.want)
            << (c.env ? *c.env : "unset") << " / " << (c.dirs ? *c.dirs : "no file");
    }
    // The notice writes the home folder short.
    EXPECT_EQ(home_as_tilde("/home/pilot/Bilder/ondrivel/a.png"), "~/Bilder/ondrivel/a.png");
    // Shares its first letters with the home folder but is another folder; a plain prefix test
    // would shorten it wrongly.
    EXPECT_EQ(home_as_tilde("/home/pilotx/a.png"), "/home/pilotx/a.png");
    EXPECT_EQ(home_as_tilde("/srv/a.png"), "/srv/a.png");
    fs::remove_all(dir);
}

TEST(ScreenshotTest, NamesAreTimestampedAndNeverReplaceAFile) {
    const std::time_t t = 1798142400;  // a fixed moment; the name is in local time
    const std::string first = screenshot_name(t);
    // Only the shape is checked, since the digits depend on the time zone of the machine.
    EXPECT_TRUE(std::regex_match(first, std::regex("ondrivel-[0-9]{8}-[0-9]{6}\\.png"))) << first;
    // The number goes before the extension: the last four characters, ".png", are cut off and
    // "-3.png" is added.
    EXPECT_EQ(screenshot_name(t, 3), first.substr(0, first.size() - 4) + "-3.png");

    const fs::path dir = test::make_temp_dir("ondrivel-shots");
    const fs::path folder = dir / "made" / "here";
    Image img("shot", 4, 2);
    // Rising values, alpha included, so a swapped channel or row or a changed alpha shows when the
    // file is read back.
    for (std::size_t i = 0; i < img.rgba().size(); ++i)
        img.rgba()[i] = static_cast<unsigned char>(i);
    // The first name is a link to a file outside: it is neither followed nor replaced.
    fs::create_directories(folder);
    std::ofstream(dir / "outside") << "keep";
    fs::create_symlink(dir / "outside", folder / first);
    std::string error;
    // Both saves use the same time. The link holds the plain name, so the first save becomes -2
    // and the second, finding that taken too, -3.
    const fs::path a = save_screenshot(img, folder, t, error);
    const fs::path b = save_screenshot(img, folder, t, error);
    ASSERT_FALSE(a.empty()) << error;
    ASSERT_FALSE(b.empty()) << error;
    EXPECT_EQ(a.filename(), screenshot_name(t, 2));
    EXPECT_EQ(b.filename(), screenshot_name(t, 3));
    std::ifstream outside(dir / "outside");
    std::string kept;
    outside >> kept;
    EXPECT_EQ(kept, "keep");
    const auto back = read_png(b, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->rgba(), img.rgba());

    // A folder that cannot be made says why.
    std::ofstream(dir / "file") << "x";
    // A plain file stands where a parent folder is needed, which fails for every user; a folder
    // without write permission would not stop root.
    EXPECT_TRUE(save_screenshot(img, dir / "file" / "sub", t, error).empty());
    EXPECT_NE(error.find("cannot make"), std::string::npos) << error;
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ondrivel
