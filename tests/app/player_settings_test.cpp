// The player's settings: the file (validated field by field, written atomically beside the ad
// keys), the service that applies them to sound and input, and the settings screen headless.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/ad_settings_file.h"
#include "app/game_runtime.h"
#include "app/player_settings_file.h"
#include "audio/audio_system.h"
#include "engine/disk_io.h"
#include "engine/headless_app.h"
#include "engine/headless_runner.h"
#include "engine/settings_hub.h"
#include "mission/GameManager.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "progress/PrefKeys.h"
#include "scenes/settings_screen.h"
#include "support/bindings.h"
#include "support/engine_fixture.h"
#include "support/fault_walk.h"
#include "ui/ui_system.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;
using test::bind_key;
using test::bind_pad;
using test::bind_pad_axis;
using test::bound_key;
using test::bound_pad;
using test::moved_pad_axes;

// Gives each test a folder for one settings file and a log whose lines land in `lines` instead of
// on the terminal. Tests write a text, read it back through the settings reader, then check both
// the values and the messages. The captured lines pile up over several reads until a test clears
// them.
class PlayerSettingsFileTest : public ::testing::Test {
  protected:
    PlayerSettingsFileTest() : dir(test::make_temp_dir("ondrivel-player-settings")) {
        log.set_echo_to_stderr(false);
        log.set_capture(&lines);
    }
    ~PlayerSettingsFileTest() override { fs::remove_all(dir); }
    // Every call replaces the same settings.json. The stream is a temporary, so it is flushed and
    // closed before the path is returned, and a read that follows sees the whole text.
    fs::path write(const std::string& text) {
        const fs::path f = dir / "settings.json";
        std::ofstream(f) << text;
        return f;
    }
    // Looks for a part of a line, since captured lines also carry a level prefix and the file's
    // path. It searches everything captured since the last clear, not only the latest read.
    bool said(const std::string& part) const {
        for (const auto& l : lines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    fs::path dir;
    Log log;
    std::vector<std::string> lines;
};

TEST_F(PlayerSettingsFileTest, EachBadFieldIsRefusedWithItsMessageAndTheRestApplies) {
    // Nine entries here are wrong in different ways: out of range, an unknown name, a string where
    // a list belongs, a misspelt setting. Good ones stand between them in the same objects, so a
    // reader that gave up on an object at its first fault would lose them.
    const PlayerSettings s = read_player_settings(write(R"({
        "audio": {"master": 0.4, "effects": 7},
        "controls": {"keys": {"noseDown": ["I", "Up"], "brake": ["Space Bar"],
                              "fly": ["F"], "pause": "P"},
                     "pad": {"brake": "y", "back": "Pad B"},
                     "invertPitch": true, "stickSensitivity": 1.5, "deadZone": -0.1,
                     "invertPich": false},
        "graphics": {"quality": "medium", "window": [1600, 90], "fullscreen": "no",
                     "vsync": false, "hudScale": 0.85, "ghost": false}})"),
                                                  log);
    // Applied.
    EXPECT_FLOAT_EQ(s.master_volume, 0.4f);
    // bound_key names a slot by its default key. The two entries of "noseDown" fill the slots that
    // start as W and Up, in that order, so "I" is found under "W".
    EXPECT_EQ(bound_key(s, "W"), "I");
    EXPECT_EQ(bound_key(s, "Up"), "Up");
    EXPECT_EQ(bound_pad(s, PadControl::Brake), "y");
    EXPECT_TRUE(s.invert_pitch);
    EXPECT_FLOAT_EQ(s.stick_sensitivity, 1.5f);
    EXPECT_EQ(s.quality, GraphicsQuality::Medium);
    EXPECT_FALSE(s.vsync);
    EXPECT_FLOAT_EQ(s.hud_scale, 0.85f);
    EXPECT_FALSE(s.ghost);
    // Refused, each in its own line, keeping its default.
    const PlayerSettings d;
    // Compared with a freshly made PlayerSettings rather than with literals, so a changed default
    // needs no change in these lines; the messages below do spell some defaults out.
    EXPECT_FLOAT_EQ(s.effects_volume, d.effects_volume);
    EXPECT_EQ(bound_key(s, "Space"), "Space");
    EXPECT_EQ(bound_key(s, "P"), "P");
    EXPECT_EQ(bound_pad(s, PadControl::Back), "b");
    EXPECT_FLOAT_EQ(s.dead_zone, d.dead_zone);
    // Width and height are one field: the height of 90 is refused, and the width of 1600 goes with
    // it.
    EXPECT_EQ(s.window_width, d.window_width);
    EXPECT_EQ(s.fullscreen, d.fullscreen);
    EXPECT_TRUE(said("\"audio.effects\" should be a number from 0 to 1; 1 kept"));
    EXPECT_TRUE(said("\"controls.keys.brake[0]\" should be a key name; Space kept"));
    EXPECT_TRUE(said("\"controls.keys.fly\" is not a control; ignored"));
    EXPECT_TRUE(said("\"controls.keys.pause\" should be a list of one key name"));
    EXPECT_TRUE(said("\"controls.pad.back\" should be a pad button name"));
    EXPECT_TRUE(said("\"controls.deadZone\" should be a number from 0 to 0.5; 0.15 kept"));
    EXPECT_TRUE(said("\"controls.invertPich\" is not a setting; ignored"));
    EXPECT_TRUE(said("\"graphics.window\" should be [width, height] in pixels"));
    EXPECT_TRUE(said("\"graphics.fullscreen\" should be true or false; false kept"));
    // One line for each of the nine faults and no more, so the fields that applied were read
    // without a word.
    EXPECT_EQ(lines.size(), 9u);
    // The same lines are handed back for the settings screen.
    std::vector<std::string> problems;
    // This second read adds nine more lines to the log, but the first nine are still those of the
    // first read, and the loop compares against them. The messages handed back are the log's lines
    // without "warning: ".
    read_player_settings(dir / "settings.json", log, &problems);
    ASSERT_EQ(problems.size(), 9u);
    for (std::size_t i = 0; i < problems.size(); ++i)
        EXPECT_EQ("warning: " + problems[i], lines[i]);
    // Every line names the file by its folder, so a player who reads only the log knows which file
    // to mend.
    for (const auto& l : lines) EXPECT_NE(l.find(dir.string()), std::string::npos) << l;
}

TEST_F(PlayerSettingsFileTest, ThePadsSticksAndTriggersAreCheckedLikeTheOtherFields) {
    using Axes = std::map<std::string, std::string>;
    // Two kinds of fault are treated differently. A bad value costs only its own entry: a steer of
    // "middle" keeps "left" while throttle "none" still applies. Two actions on one stick or
    // trigger cost the whole object. A steer of "right" alone is such a clash, because the
    // throttle's default is on the right stick already.
    const struct {
        const char* pad_axes;
        Axes want;
        const char* said;  // nullptr: read without a word
    } cases[] = {
        {R"({"steer": "right", "throttle": "lefty"})",
         {{"steer", "right"}, {"throttle", "lefty"}},
         nullptr},
        {R"({"steer": "left", "throttleUp": "none"})", {{"throttleUp", "none"}}, nullptr},
        {R"({"steer": "middle", "throttle": "none"})",
         {{"throttle", "none"}},
         "\"controls.padAxes.steer\" should be \"left\" or \"right\"; \"left\" kept"},
        {R"({"throttleDown": 2})",
         {},
         "\"controls.padAxes.throttleDown\" should be \"lefttrigger\", \"righttrigger\" or "
         "\"none\"; \"lefttrigger\" kept"},
        {R"({"yaw": "left"})", {}, "\"controls.padAxes.yaw\" is not a pad control; ignored"},
        {R"("left")", {}, "\"controls.padAxes\" should be an object of the pad's sticks"},
        {R"({"steer": "right"})",
         {},
         "\"controls.padAxes.steer\" and \"throttle\" both use the right stick; the pad's "
         "default sticks and triggers kept"},
        {R"({"throttleUp": "lefttrigger"})",
         {},
         "\"controls.padAxes.throttleUp\" and \"throttleDown\" both use the left trigger"},
    };
    for (const auto& c : cases) {
        // The checks below count the lines of one case, so those of the case before must go.
        lines.clear();
        // A good field stands on either side of the pad's object, one in "audio" and one after it
        // in "controls". They show that a refused object does not stop the reading.
        const PlayerSettings s = read_player_settings(
            write(std::string(R"({"audio": {"master": 0.5}, "controls": {"padAxes": )") +
                  c.pad_axes + R"(, "invertPitch": true}})"),
            log);
        // moved_pad_axes lists only the actions away from their defaults. That is why a steer of
        // "left" in the file is absent from the wanted map.
        EXPECT_EQ(moved_pad_axes(s), c.want) << c.pad_axes;
        // The fields beside it still apply.
        EXPECT_FLOAT_EQ(s.master_volume, 0.5f) << c.pad_axes;
        EXPECT_TRUE(s.invert_pitch) << c.pad_axes;
        if (c.said) {
            EXPECT_EQ(lines.size(), 1u) << c.pad_axes;
            EXPECT_TRUE(said(c.said)) << c.pad_axes << (lines.empty() ? "" : ": " + lines[0]);
        } else {
            // The text after << is evaluated only when the check fails, so front() is not called
            // on an empty list.
            EXPECT_TRUE(lines.empty()) << c.pad_axes << ": " << lines.front();
        }
    }
}

// A missing file is the normal state before anything was saved, so it earns no message. It is read
// first, while the log is still empty. In the cut-off file the volume of 0.2 is readable to the
// eye, but nothing is rescued from text that does not parse.
TEST_F(PlayerSettingsFileTest, AMissingFileIsQuietAndABrokenOneGivesTheDefaults) {
    EXPECT_EQ(read_player_settings(dir / "none.json", log), PlayerSettings{});
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(read_player_settings(write("{\"audio\": {\"master\": 0.2"), log), PlayerSettings{});
    EXPECT_TRUE(said("is not a JSON object; default settings used"));
}

TEST_F(PlayerSettingsFileTest, WritingKeepsTheAdKeysAndReadsBackTheSame) {
    // The file starts with two sections that belong to the ad reader and a volume that the write
    // must replace.
    const fs::path f = write(R"({"ads": {"appOpen": "unit/open"},
                                 "promo": {"feedUrl": "file:///feed.json"},
                                 "audio": {"master": 0.9}})");
    PlayerSettings s;
    s.master_volume = 0.3f;
    s.effects_volume = 0.7f;
    bind_key(s, "A", "Q");
    bind_pad(s, PadControl::Pause, "back");
    // Steering takes the right stick, and the throttle, which had it, moves to the left one. The
    // file must carry both changes, or reading it back would report a clash and return the
    // defaults.
    bind_pad_axis(s, "steer", "right");
    bind_pad_axis(s, "throttleUp", "none");
    s.invert_pitch = true;
    s.dead_zone = 0.2f;
    s.quality = GraphicsQuality::Low;
    s.window_width = 1024;
    s.window_height = 768;
    s.fullscreen = true;
    s.hud_scale = 0.8f;
    s.ghost = false;
    std::string why;
    ASSERT_TRUE(write_player_settings(f, s, why)) << why;
    // Compares all the settings at once with ==, so a float that came back slightly different
    // after its trip through text would fail here.
    EXPECT_EQ(read_player_settings(f, log), s);
    EXPECT_TRUE(lines.empty()) << lines.front();
    // The ad reader still finds its keys in the same file.
    AdSettings ads;
    TestAdNetworkSettings network;
    std::string feed;
    // Reads the file as the ad side does, after the settings writer has been through it; the
    // writer has to merge its sections into the existing text, not replace the file with them.
    read_ad_settings(f, ads, network, feed, log);
    EXPECT_EQ(ads.app_open, "unit/open");
    EXPECT_EQ(feed, "file:///feed.json");
    // Nothing but the file itself is left in the folder.
    std::vector<std::string> names;
    // The write goes through a temporary file in the same folder, and one left behind would show
    // up in this list.
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
}

TEST_F(PlayerSettingsFileTest, AFileThatIsNotJsonIsKeptAsideBeforeTheFirstWrite) {
    const fs::path f = write("my notes, not JSON");
    std::string why;
    // The write succeeds even though the old text cannot be merged. The player's words are moved
    // to settings.json.bad first, because the new file takes the name they stood under.
    ASSERT_TRUE(write_player_settings(f, PlayerSettings{}, why)) << why;
    std::ifstream aside(dir / "settings.json.bad");
    std::stringstream text;
    text << aside.rdbuf();
    EXPECT_EQ(text.str(), "my notes, not JSON");
    EXPECT_EQ(read_player_settings(f, log), PlayerSettings{});
    // And into a folder made on the way.
    ASSERT_TRUE(write_player_settings(dir / "new" / "settings.json", PlayerSettings{}, why)) << why;
}

// A number too large for a double is that one field's fault, in either reader of the file;
// the rest of the file applies, and a write keeps the player's text of it.
TEST_F(PlayerSettingsFileTest, ANumberTooLargeRefusesOnlyItsField) {
    // The largest double is about 1.8e308, so 1e400, -1E+999 and 2e308 all overflow, and a JSON
    // parser would refuse the whole text for one of them. They are spread over the player's
    // sections, the ad keys and a list no reader knows, beside good values that must survive.
    const fs::path f = write(R"({"audio": {"master": 1e400, "effects": 0.5},
                                 "graphics": {"hudScale": -1E+999, "vsync": false},
                                 "ads": {"bannerAdsize": 1e400, "appOpen": "unit/open"},
                                 "notes": ["keep 1e400 in a string", 2e308]})");
    const PlayerSettings s = read_player_settings(f, log);
    const PlayerSettings d;
    EXPECT_FLOAT_EQ(s.master_volume, d.master_volume);
    EXPECT_FLOAT_EQ(s.effects_volume, 0.5f);
    EXPECT_FLOAT_EQ(s.hud_scale, d.hud_scale);
    EXPECT_FALSE(s.vsync);
    EXPECT_TRUE(said("\"audio.master\" should be a number from 0 to 1"));
    EXPECT_TRUE(said("\"graphics.hudScale\" should be a number from 0.7 to 1"));
    // The complaints have to name the fields; a message about the whole file would mean that the
    // good values were lost too.
    EXPECT_FALSE(said("not a JSON object"));
    AdSettings ads;
    TestAdNetworkSettings network;
    std::string feed;
    read_ad_settings(f, ads, network, feed, log);
    EXPECT_EQ(ads.app_open, "unit/open");
    EXPECT_TRUE(said("\"bannerAdsize\" should be"));
    // The numbers that overflow are wrapped in quotes before parsing, which turns them into
    // strings that the field checks then refuse. 1e308 fits and stays a number. Text already
    // inside a string is left alone, even after an escaped quote as in "a\"1e999".
    EXPECT_EQ(quote_overflowing_numbers(R"([1e400, "1e400", -2e308, 1e308, 12, "a\"1e999"])"),
              R"(["1e400", "1e400", "-2e308", 1e308, 12, "a\"1e999"])");
    std::string why;
    ASSERT_TRUE(write_player_settings(f, s, why)) << why;
    std::ifstream in(f);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // The player's 2e308 is kept digit for digit, but now as a string, since that is the form in
    // which the text was parsed.
    EXPECT_NE(text.find("\"2e308\""), std::string::npos) << text;
}

// Walking every failure point of a settings write: the file holds either what was there or
// the whole new text, the ad keys are never lost, and nothing is left beside it. A file that
// exists but cannot be read is not set aside as if it were not JSON.
TEST_F(PlayerSettingsFileTest, EveryFailurePointOfAWriteKeepsTheFileWhole) {
    if (!io::faults_built_in()) GTEST_SKIP() << "a build without fault injection";
    const std::string before = R"({"ads": {"appOpen": "unit/open"}, "audio": {"master": 0.9}})";
    PlayerSettings changed;
    changed.master_volume = 0.25f;
    fs::path f;
    std::string why;
    // The walk takes three steps: put the old file back, write with one disk call made to fail,
    // then check what is left. It returns how many failure points it met. The exact count below
    // means that a disk call added to the write, or taken out of it, has to be accounted for here.
    const int points = test::walk_failure_points(
        [&] { f = write(before); }, [&] { return write_player_settings(f, changed, why); },
        [&](bool ok) {
            std::ifstream in(f);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            // Clears the lines of the previous round before this one's reads.
            lines.clear();
            const PlayerSettings now = read_player_settings(f, log);
            if (ok) {
                EXPECT_FLOAT_EQ(now.master_volume, 0.25f);  // a late sync failed: said, written
            } else {
                EXPECT_FALSE(why.empty());
                // On failure the text may be the old one, byte for byte, or a complete new file
                // whose volume reads as 0.25. A half-written file is neither: it would not parse,
                // and the volume would be the default.
                EXPECT_TRUE(text == before || now.master_volume == 0.25f) << text;
            }
            AdSettings ads;
            TestAdNetworkSettings network;
            std::string feed;
            read_ad_settings(f, ads, network, feed, log);
            EXPECT_EQ(ads.app_open, "unit/open");
            // Whatever point failed, the temporary file must be gone and no .bad copy made. A copy
            // would mean that a file which could not be opened had been mistaken for one that is
            // not JSON.
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
            EXPECT_EQ(names, std::vector<std::string>{"settings.json"});
            // The same write must work straight after a failure, so nothing left over from the
            // failed one may stand in its way.
            ASSERT_TRUE(write_player_settings(f, changed, why)) << why;
            EXPECT_FLOAT_EQ(read_player_settings(f, log).master_volume, 0.25f);
        });
    // The old file's open for reading, its folder's, the temporary's, the write, its sync,
    // the rename and the folder's sync.
    EXPECT_EQ(points, 7);
}

TEST_F(PlayerSettingsFileTest, TheDefaultFileFollowsXdgConfigHome) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because the setenv calls below may invalidate the pointer that getenv
    // returned. The pointer itself is later only tested for null, to tell a variable that was
    // unset from one that was empty.
    const std::string saved_xdg = xdg ? xdg : "";
    ::setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(default_settings_file(), fs::path("/tmp/cfg/ondrivel/settings.json"));
    ::setenv("XDG_CONFIG_HOME", "", 1);  // unset or empty: ~/.config
    const char* home = std::getenv("HOME");
    // Without a HOME there is no expected path to build, so the check is left out rather than
    // failed.
    if (home && *home) {
        EXPECT_EQ(default_settings_file(), fs::path(home) / ".config/ondrivel/settings.json");
    }
    if (xdg)
        ::setenv("XDG_CONFIG_HOME", saved_xdg.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

TEST_F(PlayerSettingsFileTest, OnlyAValidQualityInTheFileCountsAsChosen) {
    struct Case {
        const char* text;
        bool chosen;
    };
    // A quality counts as chosen only when its value is one the reader accepts. "ultra" and 2 are
    // present but refused, so they count as absent, just like a file with no quality at all.
    const Case cases[] = {
        {R"({"graphics": {"quality": "low"}})", true},
        {R"({"graphics": {"quality": "high", "vsync": false}})", true},
        {R"({"graphics": {"vsync": false}})", false},
        {R"({"graphics": {"quality": "ultra"}})", false},
        {R"({"graphics": {"quality": 2}})", false},
        {R"({"ads": {"appOpen": "unit/open"}})", false},
        {"not json", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the answer, so a reader that left the flag untouched would
        // fail in every case.
        bool chosen = !c.chosen;
        read_player_settings(write(c.text), log, nullptr, &chosen);
        EXPECT_EQ(chosen, c.chosen) << c.text;
    }
    bool chosen = true;
    // A missing file must also write the flag: it goes in as true and has to come back false.
    read_player_settings(dir / "none.json", log, nullptr, &chosen);
    EXPECT_FALSE(chosen);
}

TEST(SettingsHubQuality, AnAdoptedDefaultAppliesUnsavedUntilThePlayerChanges) {
    int saved = 0;
    SettingsHub hub({}, "settings.json", [&](const PlayerSettings&, std::string&) {
        ++saved;
        return true;
    });
    GraphicsQuality applied = GraphicsQuality::High;
    hub.add_applier([&](const PlayerSettings& s) { applied = s.quality; });
    EXPECT_FALSE(hub.quality_chosen());
    PlayerSettings low = hub.current();
    low.quality = GraphicsQuality::Low;
    // Adopting runs the appliers but does not save and does not mark the quality as chosen. This
    // is how a default found for the machine can take effect without passing for the player's
    // choice.
    hub.adopt(low);
    EXPECT_EQ(applied, GraphicsQuality::Low);
    EXPECT_EQ(saved, 0);
    EXPECT_FALSE(hub.quality_chosen());
    PlayerSettings louder = hub.current();
    louder.master_volume = 0.5f;
    std::string problem;
    EXPECT_TRUE(hub.change(louder, problem));
    EXPECT_EQ(saved, 1);
    // Only the volume was changed, yet the quality now counts as chosen as well, the adopted Low
    // included.
    EXPECT_TRUE(hub.quality_chosen());
}

TEST(PlayerSettingsBinding, MovingAKeyOntoAnotherSlotsKeySwapsThem) {
    PlayerSettings s;
    // The first name is the slot, given by its default key, and the second is the key it gets. P
    // belongs to the pause slot at this point, so the two slots trade keys and neither ends up
    // without one.
    bind_key(s, "Space", "P");
    EXPECT_EQ(bound_key(s, "Space"), "P");
    EXPECT_EQ(bound_key(s, "P"), "Space");  // pause takes the brake's old key
    // Undoing works by the same swap: pause holds Space now, so it gets P back in exchange.
    bind_key(s, "Space", "Space");
    EXPECT_EQ(bound_key(s, "Space"), "Space");
    EXPECT_EQ(bound_key(s, "P"), "P");
    EXPECT_EQ(s.bindings, default_bindings()) << "back home, every key is where it started";
}

// No stick steers and moves the throttle at once, and no trigger does two jobs: the action
// that had the stick or trigger takes what the moved one let go of.
TEST(PlayerSettingsBinding, MovingAStickOrTriggerOntoAnotherActionsSwapsThem) {
    using Axes = std::map<std::string, std::string>;
    // The swap depends on what the moved action held. From the defaults, throttle to "lefty"
    // pushes steering to the right stick. With the throttle off there is nothing to trade, and
    // since steering cannot be off it still goes to the free right stick. If the wanted stick or
    // trigger is free, the other action stays as it was, as with throttleUp "none" and
    // throttleDown on the right trigger.
    const struct {
        Axes before;
        const char* action;
        const char* source;
        Axes after;  // only the actions away from their defaults
    } cases[] = {
        {{}, "steer", "right", {{"steer", "right"}, {"throttle", "lefty"}}},
        {{{"steer", "right"}, {"throttle", "lefty"}}, "steer", "left", {}},
        {{}, "throttle", "lefty", {{"steer", "right"}, {"throttle", "lefty"}}},
        {{{"throttle", "none"}}, "throttle", "lefty", {{"steer", "right"}, {"throttle", "lefty"}}},
        {{{"throttle", "none"}}, "steer", "right", {{"steer", "right"}, {"throttle", "none"}}},
        {{},
         "throttleUp",
         "lefttrigger",
         {{"throttleUp", "lefttrigger"}, {"throttleDown", "righttrigger"}}},
        {{{"throttleUp", "none"}},
         "throttleDown",
         "righttrigger",
         {{"throttleUp", "none"}, {"throttleDown", "righttrigger"}}},
        {{}, "throttleUp", "none", {{"throttleUp", "none"}}},
        {{}, "steer", "lefttrigger", {}},  // not a stick: nothing changes
    };
    for (const auto& c : cases) {
        PlayerSettings s;
        // Puts the starting state in place before the one move under test.
        test::set_pad_axes(s, c.before);
        // Guards against a misspelt action in the table: a case that expects no change could
        // otherwise pass without testing anything.
        ASSERT_NE(find_pad_axis_action(c.action), nullptr) << c.action;
        bind_pad_axis(s, c.action, c.source);
        EXPECT_EQ(moved_pad_axes(s), c.after) << c.action << " to " << c.source;
    }
    EXPECT_EQ(find_pad_axis_action("yaw"), nullptr);
}

// The game headless with the player's settings in a temporary file.
class SettingsRuntimeTest : public ::testing::Test {
  protected:
    SettingsRuntimeTest() : dir(test::make_temp_dir("ondrivel-settings-run")) {}
    ~SettingsRuntimeTest() override {
        // The runtime goes before its folder, so that anything it still writes while closing lands
        // in a folder that exists and is then removed with it.
        runtime.reset();
        fs::remove_all(dir);
    }
    // Without a text no file is written, and the game starts as it would with no settings saved.
    // With one, the file must be in place before the runtime is built, because the settings are
    // read then.
    void start(const std::string& file_text = "") {
        RuntimeOptions ro;
        ro.data_dir = dir / "data";
        ro.assets = ONDRIVEL_ASSETS;
        ro.echo_log = false;
        ro.settings = dir / "settings.json";
        if (!file_text.empty()) std::ofstream(ro.settings) << file_text;
        runtime = std::make_unique<GameRuntime>(app, ro);
        // Asked and answered: the menu opens past the consent screen.
        runtime->prefs().set_int(prefkeys::PolicyCheck, 1);
    }
    Engine& engine() { return runtime->engine(); }
    void frames(int n) {
        HeadlessRunner runner(engine());
        runner.run_frames(n);
    }
    // Clicks by the object's name, as the UI would take it; a button that is missing or cannot be
    // clicked fails with the UI's own reason. The frame after it lets the click's effects show
    // before the next check.
    void click(const std::string& name) {
        const auto r = runtime->ui().click(name);
        EXPECT_TRUE(r.clicked) << name << ": " << r.problem;
        frames(1);
    }
    // The key is down for one whole frame and up for the next, so the game sees both the press and
    // the release. Without the last frame a second press of the same key could look like one long
    // hold.
    void press(const char* key) {
        engine().input().feed_key(key, true);
        frames(1);
        engine().input().feed_key(key, false);
        frames(1);
    }
    // False both for an object that does not exist and for one hidden by itself or by a parent. A
    // check that something is not shown therefore passes on a misspelt name too.
    bool shown(const std::string& name) {
        GameObject* o = engine().find(name);
        return o && o->active_in_hierarchy();
    }
    // Parses the file from disk at every call, so a check sees what has been saved by that moment,
    // not what the runtime holds in memory.
    nlohmann::json file() {
        std::ifstream in(dir / "settings.json");
        return nlohmann::json::parse(in, nullptr, false);
    }
    SettingsScreen* screen() { return engine().find_component<SettingsScreen>(); }
    // Loads the menu scene and lets 5.2 game seconds pass before a test clicks anything. Called
    // again later, it loads the scene anew, which is how a changed Sound key takes effect.
    void menu_ready() {
        engine().load_scene_now(1);
        HeadlessRunner(engine()).run_game_seconds(5.2);
    }

    // The order matters: the runtime is built on the app, and members are destroyed from the last
    // to the first, so the app outlives it.
    fs::path dir;
    HeadlessApp app;
    std::unique_ptr<GameRuntime> runtime;
};

TEST_F(SettingsRuntimeTest, TheVolumesScaleWhatTheSoundKeyLeavesOn) {
    start(R"({"audio": {"master": 0.5, "effects": 0.25}})");
    AudioSystem& audio = runtime->audio();
    const struct {
        int sound;  // the menu's "Sound" key, applied by its Sound_check
        float player_master;
        float heard;
    } cases[] = {
        {1, 0.5f, 0.5f}, {0, 0.5f, 0.0f},  // off stays off whatever the slider says
        {1, 1.0f, 1.0f}, {0, 1.0f, 0.0f}, {1, 0.0f, 0.0f},
    };
    // What is heard is the Sound key's 1 or 0 times the player's volume: 1 and 0.5 give 0.5, 0 and
    // 0.5 give 0. The settings are changed before the menu loads, so loading it must not overwrite
    // the player's part. The effects volume from the file has to stay at 0.25 through all five
    // rounds.
    for (const auto& c : cases) {
        PlayerSettings s = runtime->settings().current();
        s.master_volume = c.player_master;
        std::string problem;
        ASSERT_TRUE(runtime->settings().change(s, problem)) << problem;
        engine().prefs().set_int(prefkeys::Sound, c.sound);
        menu_ready();
        // The game's own master volume is what the Sound key says, as before.
        EXPECT_FLOAT_EQ(audio.master_volume(), c.sound == 1 ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(audio.heard_master_volume(), c.heard) << c.sound << " " << c.player_master;
        EXPECT_FLOAT_EQ(audio.mixer().master_volume(), c.heard);
        EXPECT_FLOAT_EQ(audio.player_effects_volume(), 0.25f);
    }
    // The menu's toggle still flips the key and the volume.
    PlayerSettings s = runtime->settings().current();
    // At full player volume the heard volume is just the Sound key, so the two clicks below show
    // as 0 and 1.
    s.master_volume = 1.0f;
    std::string problem;
    ASSERT_TRUE(runtime->settings().change(s, problem)) << problem;
    engine().prefs().set_int(prefkeys::Sound, 1);
    menu_ready();
    click("Sound_set");
    // The fallback is 1, so the 0 can only come from a key that was really stored.
    EXPECT_EQ(engine().prefs().get_int(prefkeys::Sound, 1), 0);
    EXPECT_FLOAT_EQ(audio.heard_master_volume(), 0.0f);
    click("Sound_set");
    EXPECT_FLOAT_EQ(audio.heard_master_volume(), 1.0f);
}

TEST_F(SettingsRuntimeTest, TheScreenNamesTheFilesBadFieldsWhenItOpens) {
    start(R"({"audio": {"master": 2, "effects": 0.5}})");
    menu_ready();
    click("OpenSettings");
    // The refused field was met when the game started, long before the screen existed, so its
    // message has to be kept until the screen opens. The volume of 2 was refused and 1 stayed.
    EXPECT_EQ(screen()->status(),
              "1 field of the settings file kept the default (see the log): \"audio.master\" "
              "should be a number from 0 to 1; 1 kept");
    EXPECT_FLOAT_EQ(runtime->settings().current().effects_volume, 0.5f);
}

TEST_F(SettingsRuntimeTest, TheScreenChangesAppliesAndSavesAndBackClosesOnlyIt) {
    start();
    menu_ready();
    EXPECT_FALSE(shown("SettingsScreen"));
    click("OpenSettings");
    ASSERT_TRUE(shown("SettingsScreen"));
    EXPECT_TRUE(runtime->settings().screen_open());
    click("MasterVolumeLess");
    click("MasterVolumeLess");
    // Two clicks of 0.1 each from the default of 1. The setting, the sound and the file are
    // checked in turn, since one click has to reach all three.
    EXPECT_FLOAT_EQ(runtime->settings().current().master_volume, 0.8f);
    EXPECT_FLOAT_EQ(runtime->audio().heard_master_volume(), 0.8f);
    // The file must hold the decimal 0.8. The float 0.8f widened to a double is 0.80000001192...,
    // which this comparison would refuse.
    EXPECT_DOUBLE_EQ(file()["audio"]["master"].get<double>(), 0.8);

    click("SettingsGamepad");
    EXPECT_TRUE(shown("SettingsGamepadPage"));
    EXPECT_FALSE(shown("SettingsSoundPage"));
    click("DeadZoneMore");
    // One step of 0.05 up from the default of 0.15. The value is read from the input system, not
    // from the settings, to show that it was applied.
    EXPECT_FLOAT_EQ(engine().input().stick_tuning().dead_zone, 0.2f);

    click("SettingsControls");
    click("InvertPitch");
    EXPECT_TRUE(engine().input().stick_tuning().invert_pitch);
    EXPECT_TRUE(file()["controls"]["invertPitch"].get<bool>());

    // The keyboard reaches the screen's buttons only, not the menu's under it.
    press("Down");
    Button* focus = runtime->ui().focused();
    ASSERT_NE(focus, nullptr);
    // Climbs from the focused button through its parents. The walk ends at the settings screen, or
    // at null when the button belongs to something else, such as the menu underneath.
    const GameObject* up = &focus->game_object();
    while (up && up->name() != "SettingsScreen") up = up->parent();
    EXPECT_NE(up, nullptr) << focus->game_object().name() << " has the focus";

    // Back closes the screen, and the menu does not take it for its quit panel.
    press("Escape");
    EXPECT_FALSE(shown("SettingsScreen"));
    EXPECT_FALSE(runtime->settings().screen_open());
    EXPECT_FALSE(shown("QuitPanel"));
    // The second Escape shows that the menu still listens for the key: the first one was kept from
    // it only because the screen was open.
    press("Escape");
    EXPECT_TRUE(shown("QuitPanel"));
}

TEST_F(SettingsRuntimeTest, TheGhostRowTurnsTheBestRunsGhostOffAndKeepsThat) {
    start();
    menu_ready();
    EXPECT_TRUE(runtime->settings().current().ghost);
    click("OpenSettings");
    click("SettingsGraphics");
    ASSERT_TRUE(shown("Ghost"));
    click("Ghost");
    EXPECT_FALSE(runtime->settings().current().ghost);
    EXPECT_FALSE(file()["graphics"]["ghost"].get<bool>());
    // The hint has to change along with the setting, not only when the page is next opened.
    EXPECT_EQ(engine().find("Ghost Hint")->get_component<Text>()->text, "you fly alone");
    click("SettingsDefaults");
    EXPECT_TRUE(runtime->settings().current().ghost);
}

// The invert pitch row names the dive keys where the player put them.
TEST_F(SettingsRuntimeTest, TheInvertPitchHintNamesTheDiveKeysWhereTheyAre) {
    start(R"({"controls": {"keys": {"noseDown": ["I", "Up"]}}})");
    menu_ready();
    click("OpenSettings");
    click("SettingsControls");
    // Looks the object up at each call instead of keeping a pointer, and gives a readable text
    // when it is missing rather than crashing the test.
    auto hint = [&] {
        GameObject* o = engine().find("InvertPitch Hint");
        return o ? o->get_component<Text>()->text : std::string("(no hint)");
    };
    EXPECT_EQ(hint(), "I, \u2191 and the stick pushed forward dive");
    click("InvertPitch");
    // Inverting changes only the last word: the same keys are named, but now they climb. Restoring
    // the defaults undoes both the inversion and the key from the file, so the next text names W
    // and dives.
    EXPECT_EQ(hint(), "I, \u2191 and the stick pushed forward climb");
    click("SettingsDefaults");
    EXPECT_EQ(hint(), "W, \u2191 and the stick pushed forward dive");
}

// A size of the player's own (a dragged window) shows as it is, and steps to its neighbours.
TEST_F(SettingsRuntimeTest, TheWindowSizeRowShowsAndStepsFromThePlayersOwnSize) {
    // 1280 x 720 is one of the sizes the row offers, so it starts without the hint that marks a
    // size of the player's own.
    start(R"({"graphics": {"window": [1280, 720]}})");
    menu_ready();
    click("OpenSettings");
    click("SettingsGraphics");
    auto row = [&](const char* part) {
        GameObject* o = engine().find(std::string("WindowSize ") + part);
        return o ? o->get_component<Text>()->text : std::string("(no ") + part + ")";
    };
    EXPECT_EQ(row("Value"), "1280 \u00d7 720");
    EXPECT_EQ(row("Hint"), "");
    // Set from outside the screen while it is open, as the window does after a drag.
    PlayerSettings p = runtime->settings().current();
    p.window_width = 1000;
    p.window_height = 650;
    std::string problem;
    ASSERT_TRUE(runtime->settings().change(p, problem)) << problem;
    // The row does not change inside the call to change(); it picks up the new size in the next
    // frame.
    frames(1);
    EXPECT_EQ(row("Value"), "1000 \u00d7 650");
    EXPECT_EQ(row("Hint"), "your own size");
    click("WindowSize Next");  // the next larger offered size, 1024 x 768
    EXPECT_EQ(row("Value"), "1024 \u00d7 768");
    EXPECT_EQ(row("Hint"), "");
    // Width and height go to the file as one pair, in the order in which the reader expects them.
    EXPECT_EQ(file()["graphics"]["window"], nlohmann::json::array({1024, 768}));
    click("WindowSize Previous");  // the own size is gone: the next smaller offered one
    EXPECT_EQ(row("Value"), "800 \u00d7 600");
    click("WindowSize Previous");  // already the smallest: stays
    EXPECT_EQ(row("Value"), "800 \u00d7 600");

    // Makes the copy in place, because only the two sizes differ from the current settings. 3000 x
    // 1600 lies above every offered size, so the row has no neighbour to step up to.
    ASSERT_TRUE(runtime->settings().change(
        [&] {
            PlayerSettings big = runtime->settings().current();
            big.window_width = 3000;
            big.window_height = 1600;
            return big;
        }(),
        problem));
    frames(1);
    EXPECT_EQ(row("Value"), "3000 \u00d7 1600");
    click("WindowSize Next");  // larger than any offered: stays
    EXPECT_EQ(row("Value"), "3000 \u00d7 1600");
    click("WindowSize Previous");
    // Stepping down from beyond the list lands on its largest entry.
    EXPECT_EQ(row("Value"), "2560 \u00d7 1440");
}

TEST_F(SettingsRuntimeTest, ARebindingWaitsForTheKeyAndEscapeKeepsTheOldOne) {
    start();
    menu_ready();
    click("OpenSettings");
    click("SettingsControls");
    click("Key noseDown 1");
    Settings& s = runtime->settings();
    // The click changes no binding yet. It only starts the wait, and the status line names the
    // action so the player knows what the next key will be used for.
    EXPECT_EQ(s.capturing(), Settings::Capture::Key);
    EXPECT_NE(screen()->status().find("Nose down"), std::string::npos) << screen()->status();
    // True means that the key was taken by the rebinding, and the caller should not pass it on to
    // the game.
    EXPECT_TRUE(s.offer_key(test::key_named("I")));
    frames(1);
    EXPECT_EQ(bound_key(s.current(), "W"), "I");
    // The list is written whole: the first slot has the new key and the second keeps Up.
    EXPECT_EQ(file()["controls"]["keys"]["noseDown"], nlohmann::json({"I", "Up"}));
    GameObject* cap = engine().find("Key noseDown 1");
    ASSERT_NE(cap, nullptr);
    EXPECT_EQ(cap->get_component<Button>()->label(), "I");

    click("Key brake 1");
    // Escape is taken too, to end the wait without a change. Because it was taken, it does not go
    // on to the screen, where it would mean back.
    EXPECT_TRUE(s.offer_key(Key::Escape));  // changed their mind
    frames(1);
    EXPECT_EQ(bound_key(s.current(), "Space"), "Space");
    EXPECT_TRUE(shown("SettingsScreen")) << "the Escape that cancels does not close";

    click("SettingsGamepad");
    click("Pad pause");
    EXPECT_EQ(s.capturing(), Settings::Capture::PadButton);
    // The wait for a pad button refuses the key but is not ended by it, as the accepted button on
    // the next line shows.
    EXPECT_FALSE(s.offer_key(test::key_named("K"))) << "a key is not a pad button";
    EXPECT_TRUE(s.offer_pad_button(PadButton::Back));
    frames(1);
    EXPECT_EQ(bound_pad(s.current(), PadControl::Pause), "back");
    EXPECT_EQ(file()["controls"]["pad"]["pause"], "back");
}

// F1, F11, F12 and F3 work everywhere: a rebinding that waits lets them do their job and goes on
// waiting, so they never land on another action (nor does that action's key land on them).
TEST_F(SettingsRuntimeTest, TheGlobalKeysKeepTheirJobsWhileARebindingWaits) {
    start();
    menu_ready();
    click("OpenSettings");
    click("SettingsControls");
    Settings& s = runtime->settings();
    click("Key brake 1");
    // False tells the caller that the key is still to be handled as usual. The wait has to survive
    // all four, so one wait is used for the whole loop.
    for (const char* key : {"F1", "F11", "F12", "F3"}) {
        EXPECT_FALSE(s.offer_key(test::key_named(key))) << key;
        EXPECT_EQ(s.capturing(), Settings::Capture::Key) << key << " ended the wait";
    }
    press("F12");  // as the window feeds it once it was not taken
    // The screen still waits for the same slot after F12 did its normal job, and the status
    // explains why the key was not taken.
    EXPECT_EQ(screen()->capturing_slot(), "Key brake 1");
    EXPECT_NE(screen()->status().find("F12 takes screenshots"), std::string::npos)
        << screen()->status();
    EXPECT_TRUE(s.offer_key(Key::Escape));
    frames(1);
    // The slots are named by their default keys, so a slot equal to its own name has not moved.
    for (const char* slot : {"Space", "F1", "F11", "F12"})
        EXPECT_EQ(bound_key(s.current(), slot), slot) << slot;

    // Once the screenshot is moved, F12 is a plain key and its new place is the global one.
    click("Key screenshot 1");
    EXPECT_TRUE(s.offer_key(test::key_named("F10")));
    frames(1);
    EXPECT_EQ(bound_key(s.current(), "F12"), "F10");
    click("Key brake 1");
    // What makes a key global is the action it is bound to now, not its name. F10 takes the
    // screenshots at this point, so the brake cannot have it, while F12 is free and is taken by
    // the next line.
    EXPECT_FALSE(s.offer_key(test::key_named("F10")));
    EXPECT_TRUE(s.offer_key(Key::F12));
    frames(1);
    EXPECT_EQ(bound_key(s.current(), "Space"), "F12");
    // The slot called F12 still belongs to the screenshot and holds F10. Giving the key F12 to the
    // brake must not disturb it.
    EXPECT_EQ(bound_key(s.current(), "F12"), "F10");
}

TEST_F(SettingsRuntimeTest, TheGamepadPageMovesTheSticksAndTriggersAndSavesThem) {
    start();
    menu_ready();
    click("OpenSettings");
    click("SettingsGamepad");
    auto value = [&](const std::string& action) {
        GameObject* o = engine().find("PadAxis " + action + " Value");
        return o ? o->get_component<Text>()->text : std::string("(none)");
    };
    EXPECT_EQ(value("steer"), "Left stick");
    // One click moves two rows: steering gets the right stick, and the throttle, which was on it,
    // takes the left one. Both must show on the page and in the file, not only the row that was
    // clicked.
    click("PadAxis steer Next");
    const Settings& s = runtime->settings();
    EXPECT_EQ(moved_pad_axes(s.current()),
              (std::map<std::string, std::string>{{"steer", "right"}, {"throttle", "lefty"}}));
    EXPECT_EQ(value("steer"), "Right stick");
    EXPECT_EQ(value("throttle"), "Left stick \u2195") << "the throttle took the freed stick";
    EXPECT_EQ(file()["controls"]["padAxes"]["steer"], "right");
    EXPECT_EQ(file()["controls"]["padAxes"]["throttle"], "lefty");
    click("PadAxis steer Next");  // already the last: stays
    EXPECT_EQ(value("steer"), "Right stick");
    // The first click moves more power from the right trigger to the left and gives less power the
    // right one in exchange. The second turns more power off, which leaves the other trigger where
    // it is.
    click("PadAxis throttleUp Next");
    click("PadAxis throttleUp Next");
    EXPECT_EQ(value("throttleUp"), "Off");
    EXPECT_EQ(file()["controls"]["padAxes"]["throttleUp"], "none");
    click("SettingsDefaults");
    EXPECT_TRUE(moved_pad_axes(s.current()).empty());
    EXPECT_EQ(value("steer"), "Left stick");
    // Defaults are written out by name, not left out of the file, so the entry that read "none"
    // now names its trigger.
    EXPECT_EQ(file()["controls"]["padAxes"]["throttleUp"], "righttrigger");
}

TEST_F(SettingsRuntimeTest, ThePausePanelOpensItAndBackReturnsToThePause) {
    start();
    engine().load_scene_now(2);
    frames(5);
    ASSERT_NE(GameManager::Instance, nullptr);
    // The game is not paused yet, so this call pauses it. The flight had a few frames first, and
    // the manager is checked for null above because the scene creates it.
    GameManager::Instance->Pause_Resume();
    frames(1);
    ASSERT_TRUE(shown("PausePanel"));
    click("OpenSettings");
    EXPECT_TRUE(shown("SettingsScreen"));
    press("P");  // the pause key does not resume under the screen
    EXPECT_TRUE(shown("PausePanel"));
    press("Escape");
    EXPECT_FALSE(shown("SettingsScreen"));
    EXPECT_TRUE(shown("PausePanel")) << "back closed the screen, not the pause";
    // A time scale of 0 means that the flight itself is still stopped. The panel alone could be
    // visible while the game ran on behind it.
    EXPECT_DOUBLE_EQ(engine().time().time_scale(), 0.0);
}

TEST_F(SettingsRuntimeTest, TheQualityPresetSetsTheFlightsDrawDistance) {
    start(R"({"graphics": {"quality": "low"}})");
    // Drawn frames (with nothing to show): the terrain is made with its patches.
    engine().set_renderer([] {});
    engine().load_scene_now(2);
    frames(2);
    const auto* look = engine().find("RenderSettings")->get_component<RenderSettings>();
    const auto* cam = engine().find("MainCamera")->get_component<Camera>();
    // Copied now because both pointers lead to the live components, whose values change when the
    // preset does.
    const float fog_low = look->fog_end, far_low = cam->far_plane;
    PlayerSettings s = runtime->settings().current();
    s.quality = GraphicsQuality::High;
    std::string problem;
    ASSERT_TRUE(runtime->settings().change(s, problem)) << problem;
    frames(1);
    // Low is 0.6 of High and Medium is 0.8. If High ended the fog at 1000, Low would end it at 600
    // and Medium at 800. The checks use these ratios, so the scene's own distances may change.
    EXPECT_FLOAT_EQ(fog_low, look->fog_end * 0.6f);
    EXPECT_FLOAT_EQ(far_low, cam->far_plane * 0.6f);
    s.quality = GraphicsQuality::Medium;
    ASSERT_TRUE(runtime->settings().change(s, problem)) << problem;
    frames(1);
    // Divides the low value by 0.6 to get back to High, then takes 0.8 of it. Going from High to
    // Medium must scale the original distance, not the one the last change left.
    EXPECT_FLOAT_EQ(look->fog_end, fog_low / 0.6f * 0.8f);
    EXPECT_LT(look->fog_start, look->fog_end);
    // The terrain's coarser steps come nearer by the same share.
    int patches = 0;
    // Goes through all objects because the patches have no names the test relies on. Meshes
    // without coarser steps are passed over. The distances of 1000 and 3000 become 800 and 2400 at
    // Medium.
    engine().visit_all([&](GameObject& o) {
        for (const MeshRenderer* r : o.get_components<MeshRenderer>())
            if (r->mesh && r->mesh->lod) {
                ++patches;
                EXPECT_FLOAT_EQ(r->mesh->lod->distances[0], 1000.0f * 0.8f);
                EXPECT_FLOAT_EQ(r->mesh->lod->distances[1], 3000.0f * 0.8f);
            }
    });
    // Without this, a terrain that was not built at all would pass, since the checks above would
    // not run once.
    EXPECT_GT(patches, 0);
    engine().set_renderer(nullptr);
}

TEST_F(SettingsRuntimeTest, TheControlsHelpShowsTheKeysWhereThePlayerPutThem) {
    start(R"({"controls": {"keys": {"noseDown": ["I", "Up"], "brake": ["Left Shift"]}}})");
    engine().load_scene_now(2);
    frames(2);
    ASSERT_NE(GameManager::Instance, nullptr);
    GameManager::Instance->ShowControlsHelp();
    frames(1);
    // The caps keep the names of their default keys, so "Key W" is the object's name even when its
    // face shows I. A test can thus find a cap wherever the player has put the key.
    auto caption = [&](const std::string& row, const std::string& cap) {
        GameObject* help = engine().find("ControlsHelp");
        GameObject* o = help ? help->find_child("Box/" + row + "/" + cap + "/Face/Text") : nullptr;
        return o ? o->get_component<Text>()->text : std::string("(none)");
    };
    EXPECT_EQ(caption("Nose down (dive)", "Key W"), "I");
    EXPECT_EQ(caption("Nose down (dive)", "Key \u2191"), "\u2191");
    // The file's "Left Shift" is shown in a shorter form that suits a small cap.
    EXPECT_EQ(caption("Brake", "Key Space"), "L Shift");
    EXPECT_EQ(caption("Nose up (climb)", "Key S"), "S");
    GameObject* notes_object = engine().find("ControlsHelp")->find_child("Box/Notes");
    ASSERT_NE(notes_object, nullptr);
    const std::string notes = notes_object->get_component<Text>()->text;
    // rfind with position 0 can match only at the very start, so this asks whether the notes begin
    // with the sentence. It has one changed key and three default ones.
    EXPECT_EQ(notes.rfind("I and \u2191 push the nose DOWN, S and \u2193 pull it UP", 0), 0u)
        << notes;
    // The longer cap is widened, and the caps after it move along.
    GameObject* help = engine().find("ControlsHelp");
    const auto* space = help->find_child("Box/Brake/Key Space")->get_component<RectTransform>();
    EXPECT_GT(space->size_delta.x, 34.0f);
}

TEST_F(SettingsRuntimeTest, TheControlsHelpFollowsThePadAndKeysAsTheyChange) {
    start(R"({"controls": {"padAxes": {"steer": "right", "throttle": "lefty"}}})");
    engine().load_scene_now(2);
    frames(2);
    ASSERT_NE(GameManager::Instance, nullptr);
    GameManager::Instance->ShowControlsHelp();
    frames(1);
    GameObject* box = engine().find("ControlsHelp")->find_child("Box");
    ASSERT_NE(box, nullptr);
    // What a row's cap shows, or "-" when the cap is hidden.
    auto shows = [&](const std::string& path) {
        GameObject* o = box->find_child(path);
        if (!o) return std::string("(none)");
        if (!o->active_self()) return std::string("-");
        return o->get_component_in_children<Text>()->text;
    };
    const struct {
        const char* path;
        const char* before;
        const char* after;
    } cases[] = {
        {"Nose up (climb)/Pad 1", "R stick \u2193", "L stick \u2193"},
        {"More power (hold)/Pad 1", "RT", "RT"},
        {"More power (hold)/Pad 2", "L stick \u2191", "-"},
        {"Back, or quit/Pad 1", "B", "Start"},
        {"Pause/Pad 1", "Start", "B"},
        {"Brake/Pad 1", "A", "A"},
        {"Brake/Pad 2", "X", "X"},
        {"Screenshot/Key F12", "F12", "PrintScreen"},
        {"Frame rate/Key F3", "F3", "F3"},
        {"This help/Pad 1", "(none)", "(none)"},
    };
    for (const auto& c : cases) EXPECT_EQ(shows(c.path), c.before) << c.path;
    // Changed while the help is open (a file edited and read again, say): it follows at once.
    PlayerSettings p = runtime->settings().current();
    // Steering goes back to the left stick, which hands the right one to the throttle, and the
    // next line turns the throttle off. That is why the second cap for more power is hidden
    // afterwards.
    bind_pad_axis(p, "steer", "left");
    bind_pad_axis(p, "throttle", "none");
    // Start belonged to pause, so the two buttons trade places: the back row shows Start and the
    // pause row shows B.
    bind_pad(p, PadControl::Back, "start");
    bind_key(p, "F12", "PrintScreen");
    std::string problem;
    ASSERT_TRUE(runtime->settings().change(p, problem)) << problem;
    frames(1);
    // The same caps are looked up again in the box found earlier, so the help has to update itself
    // in place and not be opened anew.
    for (const auto& c : cases) EXPECT_EQ(shows(c.path), c.after) << c.path;
}

TEST(SettingsHeadless, ARunWithoutASettingsFileTouchesNoFile) {
    const fs::path dir = test::make_temp_dir("ondrivel-no-settings");
    // The variable is pointed at a folder that is named but not created. Any attempt to save to
    // the default place would have to create it, and the check at the end would find it.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = xdg ? xdg : "";
    ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    {
        // The inner block ends the runtime before the folder is checked, so a write made while
        // closing would count as well.
        HeadlessApp app;
        RuntimeOptions ro;
        ro.data_dir = dir / "data";
        ro.assets = ONDRIVEL_ASSETS;
        ro.echo_log = false;
        GameRuntime runtime(app, ro);
        EXPECT_TRUE(runtime.settings().file().empty());
        PlayerSettings s;
        s.master_volume = 0.1f;
        std::string problem;
        // With no file to save to, a change still succeeds and still reaches the sound; it lasts
        // only as long as the run.
        EXPECT_TRUE(runtime.settings().change(s, problem));
        EXPECT_FLOAT_EQ(runtime.audio().heard_master_volume(), 0.1f);
    }
    EXPECT_FALSE(fs::exists(dir / "config"));
    if (xdg)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ondrivel
