#include "app/cli.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "app/game_runtime.h"
#include "app/player_settings_file.h"
#include "engine/headless_app.h"
#include "engine/option_table.h"
#include "engine/pref_store.h"
#include "engine/replay_file.h"
#include "platform/audio.h"
#include "platform/render.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

class CliTest : public ::testing::Test {
  protected:
    // gtest builds a new fixture for each test, so each has its own data folder and sees no
    // settings stored by another.
    CliTest() : dir(test::make_temp_dir("ondrivel-cli")) {}
    ~CliTest() override { fs::remove_all(dir); }
    // The words prefs list become ondrivel --data-dir DIR prefs list, which keeps the tests off
    // the user's own settings. Both streams are emptied first, so out and err hold the text of the
    // last command only.
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), {"ondrivel", "--data-dir", dir.string()});
        out.str("");
        err.str("");
        return run_cli(args, out, err);
    }
    fs::path dir;
    std::ostringstream out, err;
};

TEST_F(CliTest, PrefsSetGetListReset) {
    EXPECT_EQ(run({"prefs", "set", "Coins", "600"}), 0);
    EXPECT_EQ(run({"prefs", "get", "Coins"}), 0);
    EXPECT_EQ(out.str(), "600\n");
    EXPECT_EQ(run({"prefs", "set", "MinimapCameraHeight", "512.5"}), 0);
    EXPECT_EQ(run({"prefs", "set", "Name", "Red Baron"}), 0);
    EXPECT_EQ(run({"prefs", "list"}), 0);
    // The type in brackets comes from how the value was written: 600 is a whole number, 512.5 has
    // a fraction, and what reads as neither is kept as text.
    EXPECT_EQ(
        out.str(),
        "Coins = 600 (int)\nMinimapCameraHeight = 512.5 (float)\nName = Red Baron (string)\n");
    {
        // Opens the store's folder directly, past the command, to see the type that was saved. The
        // block closes this store before the next command opens the same folder.
        Log log;
        PrefStore store(dir / "prefs", log);
        EXPECT_EQ(store.get_int("Coins", 0), 600);  // typed: an integer, not text
    }
    EXPECT_EQ(run({"prefs", "reset"}), 0);
    EXPECT_NE(out.str().find("removed Coins = 600"), std::string::npos);
    // Asking for a key that is not there gives 1, since the command itself was well formed.
    // Resetting a store that is already empty still counts as success.
    EXPECT_EQ(run({"prefs", "get", "Coins"}), 1);
    EXPECT_EQ(run({"prefs", "reset"}), 0);
    EXPECT_EQ(out.str(), "nothing to remove\n");
}

TEST_F(CliTest, MistakesGiveOneLineAndExitTwo) {
    const std::vector<std::vector<std::string>> bad = {
        {"fly"},
        {"--turbo"},
        {"prefs"},
        {"prefs", "get"},
        {"prefs", "frob"},
        {"prefs", "set", "Coins", "99999999999"},
        {"play", "--nope"},
        {"adtest", "--nope"},
        {"pilot"},
        {"pilot", "--level", "21"},
        {"replay"},
        {"replay", "a.odr", "b.odr"},
        {"sim", "--level", "1", "--record"},
        {"script", "x.script", "--record="},
        {"play", "--record", "x.odr", "--bench"},
    };
    for (const auto& args : bad) {
        EXPECT_EQ(run(args), 2) << args[0];
        const std::string e = err.str();
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    }
    std::vector<std::string> no_value = {"ondrivel", "--data-dir"};
    EXPECT_EQ(run_cli(no_value, out, err), 2);
}

// A word in a value's place is that value, "--" ends the options, and what the store could not
// use or a listing could not show plainly is refused or quoted.
TEST_F(CliTest, CommandLineEdges) {
    EXPECT_EQ(run({"prefs", "set", "Name", "--help"}), 0) << err.str();
    EXPECT_EQ(out.str(), "");  // no help text
    EXPECT_EQ(run({"prefs", "get", "Name"}), 0);
    EXPECT_EQ(out.str(), "--help\n");
    EXPECT_EQ(run({"prefs", "set", "--data-dir", "elsewhere"}), 0);
    EXPECT_EQ(run({"prefs", "get", "--data-dir"}), 0);
    EXPECT_EQ(out.str(), "elsewhere\n");
    EXPECT_EQ(run({"--", "prefs", "set", "--version", "1"}), 0);
    EXPECT_EQ(run({"prefs", "--", "get", "--version"}), 0);
    EXPECT_EQ(out.str(), "1\n");
    ASSERT_EQ(run({"prefs", "reset"}), 0);
    EXPECT_EQ(run({"prefs", "set", "odd\nkey = x", "two\nlines"}), 0);
    EXPECT_EQ(run({"prefs", "set", "plain", "a b"}), 0);
    EXPECT_EQ(run({"prefs", "list"}), 0);
    EXPECT_EQ(out.str(), "\"odd\\nkey = x\" = \"two\\nlines\" (string)\nplain = a b (string)\n");

    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    } cases[] = {
        {{"prefs", "set", "Speed", "nan"}, 2, "'nan' is not a finite number"},
        {{"prefs", "set", "Speed", "-inf"}, 2, "'-inf' is not a finite number"},
        {{"prefs", "set", "", "1"}, 2, "the key is empty"},
        {{"sim", "--level"}, 2, "option --level needs a value"},
        {{"sim", "--level", "--bot"}, 2, "--level wants a level number"},
        {{"preview", "--out"}, 2, "option --out needs a value"},
        {{"script", dir.string()}, 2, "is not a regular file"},
        {{"script", "/dev/null"}, 2, "is not a regular file"},
        {{"script", "/dev/zero"}, 2, "is not a regular file"},
        {{"script", (dir / "empty.script").string()}, 2, "is empty"},
        {{"script", (dir / "missing.script").string()}, 2, "cannot be read"},
        {{"script", "any.script", "--real-time"}, 2, "--real-time needs --window"},
    };
    std::ofstream(dir / "empty.script").close();
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.args[0] << " " << c.args[1];
        const std::string e = err.str();
        EXPECT_NE(e.find(c.says), std::string::npos) << e;
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
    }
    EXPECT_EQ(run({"prefs", "get", "Speed"}), 1);  // nothing was stored
}

TEST_F(CliTest, HelpAndVersion) {
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_NE(out.str().find("prefs set KEY VALUE"), std::string::npos);
    EXPECT_EQ(run({"--version"}), 0);
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // beginning of the text and leaves the version open.
    EXPECT_EQ(out.str().rfind("ondrivel ", 0), 0u);
}

// Each command's help comes from the table its parser reads: every option there is both in the
// help and taken by the command, and so are the options every command takes.
TEST_F(CliTest, EachCommandsHelpListsWhatItsParserTakes) {
    const OptionTable globals = global_options();
    const auto tables = command_tables();
    // Keeps the loop below from passing with nothing to look at if the tables came back empty.
    ASSERT_GE(tables.size(), 7u);
    ASSERT_EQ(run({"--help"}), 0);
    const std::string top = out.str();
    for (const auto& t : tables) {
        EXPECT_NE(top.find("\n  " + t.command + " "), std::string::npos) << t.command;
        ASSERT_EQ(run({t.command, "--help"}), 0) << t.command;
        const std::string help = out.str();
        EXPECT_EQ(help.rfind("usage: ondrivel " + t.command, 0), 0u) << help;
        for (const auto& o : t.options) {
            // The two spaces in front tie the match to the option's own row, so a mention inside a
            // sentence is not enough.
            EXPECT_NE(help.find("  " + o.name + (o.value.empty() ? "" : " " + o.value)),
                      std::string::npos)
                << t.command << " " << o.name << " in\n"
                << help;
            std::vector<std::string> words = {o.name};
            // The 1 is just some word to fill the value's place. An option may refuse it for
            // reasons of its own, so the result of parse is not looked at and only the unknown
            // option message counts as a failure.
            if (!o.value.empty()) words.push_back("1");
            std::string error;
            OptionTable copy = t;
            copy.parse(words, error);
            EXPECT_EQ(error.find("unknown option"), std::string::npos) << error;
        }
        for (const auto& a : t.actions)
            EXPECT_NE(help.find("  " + a.name + (a.words.empty() ? "" : " " + a.words)),
                      std::string::npos)
                << t.command << " " << a.name;
        for (const auto& o : globals.options)
            EXPECT_NE(help.find("  " + o.name), std::string::npos);
    }
    // What the old help left out, and what used to be reached only through the source.
    ASSERT_EQ(run({"sim", "--help"}), 0);
    EXPECT_NE(out.str().find("--bot"), std::string::npos);
    ASSERT_EQ(run({"play", "-h"}), 0);
    EXPECT_NE(out.str().find("--headless"), std::string::npos);
    // Help for one command can be asked for either way round: the name after --help, or --help and
    // -h after the name.
    ASSERT_EQ(run({"--help", "prefs"}), 0);
    EXPECT_NE(out.str().find("set KEY VALUE"), std::string::npos);
    EXPECT_EQ(run({"sim", "--level", "--help"}), 2);  // a value, not a request for help
}

TEST(OptionTableTest, ATableReadsWhatItsHelpOffers) {
    // The handlers below write into these locals, which shows the test which of them ran, in what
    // order and with what value.
    std::string seen, file;
    bool loud = false;
    OptionTable t;
    t.command = "demo";
    t.operands = "FILE";
    t.summary = "A command made up here.";
    // Each option gives its name, the word that stands for its value, its help text and its
    // handler. An empty value word means it takes no value. The last flag, set for --colour alone,
    // makes the option required, so the usage line shows it without brackets.
    t.options = {
        {"--colour", "C", "the paint\nsecond line",
         [&](const std::string& v, std::string& error) {
             // A handler that returns false stops the parse, and the text it put in error reaches
             // the caller unchanged, as the table of bad lines shows.
             if (v == "plaid") {
                 error = "--colour wants a plain colour";
                 return false;
             }
             seen += v + ";";
             return true;
         },
         true},
        {"--loud", "", "shout", [&](const std::string&, std::string&) { return loud = true; }},
    };
    t.operand = [&](const std::string& w, std::string&) {
        file = w;
        return true;
    };
    const std::string help = t.help();
    EXPECT_EQ(help.rfind("usage: ondrivel demo FILE --colour C [--loud]\n", 0), 0u) << help;
    // Help text starts in the same column for both options: two spaces, the ten characters of
    // --colour C and four more spaces make 16. The second line is indented by 16 too, and --loud
    // is padded to match.
    EXPECT_NE(help.find("  --colour C    the paint\n                second line\n"),
              std::string::npos)
        << help;
    EXPECT_NE(help.find("  --loud        shout\n"), std::string::npos) << help;
    // The short form keeps the required option and the operand, and folds the optional ones into
    // [OPTIONS].
    EXPECT_EQ(t.usage_lines(true).front(), "demo FILE --colour C [OPTIONS]");

    std::string error;
    // The first --loud is eaten as the value of --colour, map.txt goes to the operand handler, red
    // is split off at the equals sign, and only the last --loud runs its own handler.
    EXPECT_TRUE(t.parse({"--colour", "--loud", "map.txt", "--colour=red", "--loud"}, error))
        << error;
    EXPECT_EQ(seen, "--loud;red;");  // a value is taken as it stands
    EXPECT_EQ(file, "map.txt");
    EXPECT_TRUE(loud);
    EXPECT_EQ(t.values_after({}, "--colour"), 1u);
    EXPECT_EQ(t.values_after({}, "--loud"), 0u);

    const struct {
        std::vector<std::string> args;
        const char* error;
    } bad[] = {
        {{"--colour"}, "option --colour needs a value"},
        {{"--colour", "plaid"}, "--colour wants a plain colour"},
        {{"--loud=yes"}, "option --loud takes no value"},
        {{"--quiet"}, "unknown option '--quiet'"},
    };
    for (const auto& c : bad) {
        // Cleared so that the message of the row before cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(t.parse(c.args, error)) << c.args.front();
        EXPECT_EQ(error, c.error);
    }
    // With no operand handler a bare word has nowhere to go, so it is reported in the same way as
    // an unknown option.
    t.operand = nullptr;
    EXPECT_FALSE(t.parse({"map.txt"}, error));
    EXPECT_EQ(error, "unknown option 'map.txt'");
}

// A replay file that is not whole, not one, or of a game whose flight differs is refused in one
// line naming it, before anything flies.
TEST_F(CliTest, ReplayRefusesWhatItCannotFly) {
    Replay r;
    r.header.level = 2;
    r.frames.push_back({1.0 / 60.0, {}});
    const std::string good = write_replay(r);
    std::string damaged = good;
    damaged[damaged.find("level 2")] = 'L';
    Replay other = r;
    other.header.flight_version = kFlightVersion + 1;
    other.header.game_version = "9.9.9";
    struct Case {
        const char* name;
        std::string text;  // empty: no file at all
        std::string says;
    };
    const Case cases[] = {
        {"missing.odr", "", "missing.odr:"},
        {"blank.odr", "\n", "not a replay"},
        {"picture.odr", "\x89PNG\r\n\x1a\n", "not a replay"},
        {"cut.odr", good.substr(0, good.size() - 10), "whole line"},
        {"damaged.odr", damaged, "digest does not match"},
        {"other.odr", write_replay(other), "flight version " + std::to_string(kFlightVersion + 1)},
    };
    for (const Case& c : cases) {
        const fs::path file = dir / c.name;
        if (!c.text.empty()) std::ofstream(file, std::ios::binary) << c.text;
        EXPECT_EQ(run({"replay", file.string()}), 2) << c.name;
        const std::string e = err.str();
        EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << e;
        EXPECT_EQ(e.rfind("ondrivel replay: " + file.string(), 0), 0u) << e;
        EXPECT_NE(e.find(c.says), std::string::npos) << c.name << ": " << e;
        EXPECT_EQ(out.str(), "") << c.name;
    }
    // The refusal of another flight says what the game of that flight was.
    run({"replay", (dir / "other.odr").string()});
    EXPECT_NE(err.str().find("ondrivel 9.9.9"), std::string::npos) << err.str();
}

TEST_F(CliTest, PlayHeadlessRunsTheGameAndSaysSo) {
    // --headless: a developer's display must not turn this into a window.
    EXPECT_EQ(run({"play", "--headless", "--seconds", "2"}), 0) << err.str();
    const std::string o = out.str();
    EXPECT_NE(o.find("running the game headless for 2 s"), std::string::npos) << o;
    EXPECT_NE(o.find("scene 0 (\"Start\")"), std::string::npos) << o;
    EXPECT_NE(o.find("stopped after 120 frames in scene 0"), std::string::npos)
        << o;  // 60 a second

    out.str("");
    EXPECT_EQ(run({"play", "--headless", "--scene", "2", "--seconds", "1"}), 0) << err.str();
    EXPECT_NE(out.str().find("scene 2 (\"Gameplay\")"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("in scene 2\n"), std::string::npos) << out.str();

    EXPECT_EQ(run({"play", "--headless", "--scene", "7"}), 2);
    EXPECT_NE(err.str().find("there is no scene 7"), std::string::npos) << err.str();
}

// --level flies that level, headless too (it used to fly the stored one, or level 1).
TEST_F(CliTest, PlayHeadlessFliesTheLevelAsked) {
    setenv("ONDRIVEL_ASSETS", ONDRIVEL_ASSETS, 1);
    EXPECT_EQ(run({"play", "--headless", "--level", "7", "--seconds", "1"}), 0) << err.str();
    EXPECT_NE(out.str().find("scene 2 (\"Gameplay\")"), std::string::npos) << out.str();
    EXPECT_EQ(err.str().find("has no mission"), std::string::npos) << err.str();
    EXPECT_EQ(run({"prefs", "get", "CurrentLevel"}), 0);
    EXPECT_EQ(out.str(), "7\n");
    EXPECT_EQ(run({"play", "--headless", "--level", "21"}), 2);
    EXPECT_NE(err.str().find("there is no level 21"), std::string::npos) << err.str();
    unsetenv("ONDRIVEL_ASSETS");
}

// Nothing is shown or heard headless, so nothing is painted: the menus' icons and key caps, the
// world's textures, the sky and the glyph atlas all wait for a renderer that never comes, and
// the sounds for a sound card.
TEST_F(CliTest, HeadlessRunsPaintNoPictures) {
    // The quoted name is the environment variable; the bare one is a path fixed when the tests are
    // built.
    setenv("ONDRIVEL_ASSETS", ONDRIVEL_ASSETS, 1);
    // Both counts are compared with their values from before the runs, not with 0, because earlier
    // tests in the same process may already have painted or made sounds.
    const std::uint64_t made = Image::paintings();
    const std::uint64_t sounds = AudioClip::syntheses();
    // Three seconds are not enough to finish the mission, so the run ends with 1 when its time is
    // up.
    EXPECT_EQ(run({"sim", "--level", "1", "--bot", "--seconds", "3"}), 1);
    EXPECT_NE(out.str().find("t=3.00 state alt="), std::string::npos) << out.str();
    EXPECT_EQ(run({"play", "--headless", "--scene", "1", "--seconds", "1"}), 0) << err.str();
    EXPECT_NE(out.str().find("scene 1 (\"Menu\")"), std::string::npos) << out.str();
    EXPECT_EQ(Image::paintings(), made);
    EXPECT_EQ(AudioClip::syntheses(), sounds);  // nor any sound made, with nothing to hear it
    unsetenv("ONDRIVEL_ASSETS");
}

// The data, log and settings folders take an XDG variable only when it is absolute, and
// without HOME the account's home folder from the password database.
TEST(DataFolderLookup, AbsoluteXdgElseTheHomeElseTheAccountsHome) {
    struct passwd* pw = getpwuid(getuid());
    ASSERT_TRUE(pw && pw->pw_dir);
    const fs::path account = pw->pw_dir;
    struct Case {
        std::optional<std::string> xdg, home;
        fs::path base;  // what the three folders hang from; empty: the XDG folder itself
    } cases[] = {
        {"/x", "/h", ""},
        {"relative", "/h", "/h"},
        {"", "/h", "/h"},
        {std::nullopt, "/h", "/h"},
        {std::nullopt, std::nullopt, account},
        {"relative", "also-relative", account},
        {std::nullopt, "", account},
    };
    const char* names[] = {"XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CONFIG_HOME", "HOME"};
    std::optional<std::string> saved[4];
    for (int i = 0; i < 4; ++i)
        if (const char* v = std::getenv(names[i])) saved[i] = v;
    auto put = [](const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg.value_or("(unset)") + " " + c.home.value_or("(unset)"));
        for (int i = 0; i < 3; ++i) put(names[i], c.xdg);
        put("HOME", c.home);
        if (c.base.empty()) {
            EXPECT_EQ(default_data_dir(), fs::path("/x/ondrivel"));
            EXPECT_EQ(default_log_dir(), fs::path("/x/ondrivel"));
            EXPECT_EQ(default_settings_file(), fs::path("/x/ondrivel/settings.json"));
        } else {
            EXPECT_EQ(default_data_dir(), c.base / ".local/share/ondrivel");
            EXPECT_EQ(default_log_dir(), c.base / ".local/state/ondrivel");
            EXPECT_EQ(default_settings_file(), c.base / ".config/ondrivel/settings.json");
        }
    }
    for (int i = 0; i < 4; ++i) put(names[i], saved[i]);
}

// A headless run whose progress could not be kept exits 1 and says why, as sim and script do.
TEST_F(CliTest, PlayHeadlessFailsWhenItsSavesFail) {
    std::ofstream(dir / "prefs") << "a file where the store's folder should be";
    EXPECT_EQ(run({"play", "--headless", "--scene", "2", "--seconds", "1"}), 1);
    EXPECT_NE(err.str().find("ondrivel play: progress could not be saved: Not a directory"),
              std::string::npos)
        << err.str();
}

TEST_F(CliTest, ValuesSurviveBetweenProcesses) {
    const std::string bin = ONDRIVEL_BINARY;
    const std::string d = dir.string();
    // The folder option stands before the command here and after it in the next call, and has to
    // work in both places. Two separate processes show that the value went to disk.
    ASSERT_EQ(std::system((bin + " --data-dir '" + d + "' prefs set Coins 600").c_str()), 0);
    FILE* p = popen((bin + " prefs get Coins --data-dir '" + d + "'").c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[64] = {};
    ASSERT_NE(fgets(buf, sizeof buf, p), nullptr);
    EXPECT_EQ(pclose(p), 0);
    EXPECT_STREQ(buf, "600\n");
}

TEST_F(CliTest, PreviewDrawsAMissionMap) {
    setenv("ONDRIVEL_ASSETS", ONDRIVEL_ASSETS, 1);
    const std::string png = (dir / "map.png").string();
    EXPECT_EQ(run({"preview", "--level", "1", "--out", png}), 0) << err.str();
    EXPECT_NE(out.str().find("level 1: 7 chain items"), std::string::npos) << out.str();
    std::ifstream f(png, std::ios::binary);
    // A PNG file begins with one marker byte followed by the letters PNG, so the comparison skips
    // the first of the four bytes read.
    char magic[4] = {};
    f.read(magic, 4);
    EXPECT_EQ(std::string(magic + 1, 3), "PNG");
    EXPECT_EQ(run({"preview", "--level", "21", "--out", png}), 2);
    EXPECT_EQ(run({"preview", "--level", "1"}), 2);
    unsetenv("ONDRIVEL_ASSETS");
}

TEST_F(CliTest, SimPrintsTheTranscriptOfAWonMission) {
    setenv("ONDRIVEL_ASSETS", ONDRIVEL_ASSETS, 1);
    EXPECT_EQ(run({"sim", "--level", "11", "--bot", "--plane", "2"}), 0) << err.str();
    const std::string o = out.str();
    // The pieces are searched for one by one, spelled just as the game prints them, so a change to
    // the banner's text has to be made here too. At 60 frames a second the first frame ends at
    // 0.0167, printed as t=0.02.
    for (const char* want :
         {"t=0.00 scene 2\n", "t=0.02 banner \"You need to pass thorugh all rings\"\n",
          "t=1.00 state alt=", "fuel 100\n", "complete\n", "stars 3 coins 600\n",
          "panel MC_Panel\n", "unlocked 12\n"})
        EXPECT_NE(o.find(want), std::string::npos) << want << " in\n" << o;
    // Every line has the same shape.
    std::istringstream lines(o);
    std::string line;
    while (std::getline(lines, line)) EXPECT_EQ(line.rfind("t=", 0), 0u) << line;
    EXPECT_EQ(run({"sim", "--level", "0"}), 2);
    EXPECT_EQ(run({"sim", "--level", "3", "--plane", "10"}), 2);
    EXPECT_EQ(run({"sim"}), 2);
    // Both nan and inf can be read as floating-point numbers, so they need a refusal of their own;
    // a run could never reach an endless time limit.
    EXPECT_EQ(run({"sim", "--level", "1", "--seconds", "nan"}), 2);
    EXPECT_EQ(run({"play", "--headless", "--seconds", "inf"}), 2);
    unsetenv("ONDRIVEL_ASSETS");
}

// The game time of the transcript's first line of `kind` ("t=12.34 kind ..."), or -1.
double line_time(const std::string& transcript, const std::string& kind) {
    std::istringstream lines(transcript);
    std::string line;
    while (std::getline(lines, line)) {
        const auto space = line.find(' ');
        if (line.rfind("t=", 0) != 0 || space == std::string::npos) continue;
        const std::string rest = line.substr(space + 1);
        if (rest == kind || rest.rfind(kind + " ", 0) == 0)
            return std::stod(line.substr(2, space - 2));
    }
    return -1.0;
}

// The ad log's lines, each as its real time, operation and format.
struct AdLine {
    double t;
    std::string op, format;
};
std::vector<AdLine> ad_lines(const fs::path& file) {
    std::vector<AdLine> out;
    std::ifstream in(file);
    std::string line;
    auto field = [&](const std::string& name) {
        const auto at = line.find("\"" + name + "\":") + name.size() + 3;
        const bool quoted = line[at] == '"';
        const auto end = line.find_first_of(quoted ? "\"" : ",}", at + quoted);
        return line.substr(at + quoted, end - at - quoted);
    };
    while (std::getline(in, line))
        out.push_back({std::stod(field("t")), field("op"), field("format")});
    return out;
}

// sim flies with the ad manager the game has: the three interstitials load at the start, and the
// mission's end shows one behind the loading-advert panel 2 s after it asks (at the success:
// the success panel; at a crash: 2 s after the failure panel), then loads that slot again.
TEST_F(CliTest, SimShowsTheInterstitialAtTheMissionsEnd) {
    setenv("ONDRIVEL_ASSETS", ONDRIVEL_ASSETS, 1);
    const struct {
        std::vector<std::string> args;
        int code;
        const char* asks;  // the transcript line at which the end asks for the interstitial
    } cases[] = {
        {{"sim", "--level", "11", "--bot", "--plane", "2"}, 0, "complete"},
        {{"sim", "--level", "3"}, 1, "panel"},  // crashes, stick centred
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[2]);
        const fs::path log = dir / ("ads" + c.args[2] + ".jsonl");
        std::vector<std::string> args = {"--ad-log", log.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(run(args), c.code) << err.str();
        const double asked = line_time(out.str(), c.asks);
        ASSERT_GT(asked, 0.0) << out.str();
        const auto lines = ad_lines(log);
        int loads = 0, shows = 0;
        double shown_at = -1.0, reloaded_at = -1.0;
        for (const AdLine& l : lines) {
            if (l.format != "interstitial") continue;
            if (l.op == "request" && l.t < 1.0) ++loads;
            if (l.op == "show") {
                ++shows;
                shown_at = l.t;
            }
            if (l.op == "request" && shown_at > 0.0) reloaded_at = l.t;
        }
        EXPECT_EQ(loads, 3);
        EXPECT_EQ(shows, 1);
        EXPECT_NEAR(shown_at, asked + 2.0, 0.05);
        EXPECT_NEAR(reloaded_at, shown_at + 3.0, 0.05);
    }
    std::ifstream file(dir / "logs" / "ondrivel.log");
    const std::string logged((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(logged.find("no ad manager"), std::string::npos) << logged;
    unsetenv("ONDRIVEL_ASSETS");
}

// Where nothing makes an ad manager, --ad-log says in one line that it logs nothing.
TEST_F(CliTest, AdLogWithoutAnAdManagerSaysSo) {
    const std::string log = (dir / "ads.jsonl").string();
    EXPECT_EQ(run({"--ad-log", log, "prefs", "list"}), 0);
    EXPECT_EQ(err.str(), "ondrivel: prefs has no ad manager; --ad-log " + log + " logs nothing\n");
    EXPECT_EQ(run({"--ad-log", log, "preview", "--level", "1"}), 2);
    EXPECT_NE(err.str().find("preview has no ad manager"), std::string::npos) << err.str();
    // The gameplay scene on its own has none either; the run's log says so as it ends.
    setenv("ONDRIVEL_ASSETS", ONDRIVEL_ASSETS, 1);
    EXPECT_EQ(run({"--ad-log", log, "play", "--headless", "--scene", "2", "--seconds", "1"}), 0);
    std::ifstream file(dir / "logs" / "ondrivel.log");
    const std::string logged((std::istreambuf_iterator<char>(file)), {});
    EXPECT_NE(logged.find("no ad manager ran, so --ad-log " + log + " logs nothing"),
              std::string::npos)
        << logged;
    EXPECT_FALSE(fs::exists(log));
    unsetenv("ONDRIVEL_ASSETS");
}

// One mission file with a number out of any range refuses its own level with the loader's
// message, and every other level still flies (it used to take the whole scene down).
TEST_F(CliTest, OneBadMissionFileStopsOnlyItsLevel) {
    // Works on a copy, so the broken mission file never touches the assets that the other tests
    // read.
    const fs::path assets = dir / "assets";
    fs::copy(ONDRIVEL_ASSETS, assets, fs::copy_options::recursive);
    // 1e400 is well-formed JSON but larger than a double can hold, about 1.8e308. The unnamed
    // stream closes at the end of the statement, so the file is complete before the command reads
    // it.
    std::ofstream(assets / "missions" / "level09.json", std::ios::trunc)
        << R"({"level": 9, "spawn": {"position": [1e400, 0, 0]}})";
    setenv("ONDRIVEL_ASSETS", assets.c_str(), 1);
    // A refused level and a flight that runs out of time both end with 1, so the printed text has
    // to tell the two apart.
    EXPECT_EQ(run({"sim", "--level", "9"}), 1);
    EXPECT_NE(out.str().find("error \"level09.json: spawn.position[0]: expected a number within"),
              std::string::npos)
        << out.str();
    EXPECT_EQ(run({"sim", "--level", "1", "--seconds", "2"}), 1);  // flies until the time is up
    EXPECT_EQ(out.str().find(" error "), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("t=2.00 state alt="), std::string::npos) << out.str();
    EXPECT_EQ(run({"preview", "--level", "1", "--out", (dir / "map.png").string()}), 0);
    unsetenv("ONDRIVEL_ASSETS");
}

TEST(DataDirTest, FollowsXdgThenHome) {
    const char* old_xdg = std::getenv("XDG_DATA_HOME");
    // Copied at once, because a later setenv or unsetenv may spoil the pointer that getenv
    // returned.
    const std::string saved = old_xdg ? old_xdg : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(default_data_dir(), fs::path("/tmp/xdg/ondrivel"));
    unsetenv("XDG_DATA_HOME");
    setenv("HOME", "/home/pilot", 1);
    EXPECT_EQ(default_data_dir(), fs::path("/home/pilot/.local/share/ondrivel"));
    if (old_xdg) setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

// The log follows the state folder unless the command names its data folder, whose logs folder
// then keeps it with everything else.
TEST(DataDirTest, LogGoesToTheStateFolderUnlessADataFolderIsNamed) {
    const fs::path dir = test::make_temp_dir("ondrivel-state");
    const char* old_state = std::getenv("XDG_STATE_HOME");
    const std::string saved_state = old_state ? old_state : "";
    const char* old_home = std::getenv("HOME");
    const std::string saved_home = old_home ? old_home : "";
    const std::string state = (dir / "state").string();
    // An unset, an empty and a relative state folder are treated alike: all three fall back to
    // .local/state under HOME, and only an absolute path is followed.
    const struct {
        const char* state;  // null: unset
        const char* home;
        fs::path want;
    } cases[] = {
        {state.c_str(), "/home/pilot", dir / "state" / "ondrivel"},
        {nullptr, "/home/pilot", "/home/pilot/.local/state/ondrivel"},
        {"", "/home/pilot", "/home/pilot/.local/state/ondrivel"},
        {"relative/state", "/home/pilot", "/home/pilot/.local/state/ondrivel"},
    };
    std::string error;
    for (const auto& c : cases) {
        if (c.state)
            setenv("XDG_STATE_HOME", c.state, 1);
        else
            unsetenv("XDG_STATE_HOME");
        setenv("HOME", c.home, 1);
        EXPECT_EQ(default_log_dir(), c.want);
        // The log folder is settled while the command line is parsed, so the environment has to be
        // in place before this call.
        auto cl = parse_command_line({"ondrivel", "sim", "--level", "1"}, error);
        ASSERT_TRUE(cl) << error;
        EXPECT_EQ(cl->log_dir, c.want);
        // With a data folder named, the expected log folder is the same in every row, whatever the
        // state variable holds. The line is only parsed, so nothing is run in /tmp/d.
        cl = parse_command_line({"ondrivel", "sim", "--data-dir", "/tmp/d"}, error);
        ASSERT_TRUE(cl) << error;
        EXPECT_EQ(cl->log_dir, fs::path("/tmp/d/logs"));
    }

    // The run writes its log where it was told.
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    auto cl = parse_command_line({"ondrivel"}, error);
    ASSERT_TRUE(cl);
    // Changed after parsing, so log_dir still points to the state folder. With the two apart, the
    // checks below can tell which one the runtime wrote to.
    cl->data_dir = dir / "data";
    {
        // The block destroys the runtime before its log is read back, so nothing it wrote is still
        // waiting in a buffer. The app is declared first and so outlives the runtime that was
        // given it.
        HeadlessApp app;
        RuntimeOptions ro = runtime_options(*cl);
        ro.echo_log = false;
        GameRuntime runtime(app, ro);
        runtime.log().info("hello from the state folder");
    }
    std::ifstream log(dir / "state" / "ondrivel" / "ondrivel.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("hello from the state folder"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(dir / "data" / "logs"));

    // A variable that was unset before has to be unset again; an empty string would not put back
    // the same state.
    if (old_state)
        setenv("XDG_STATE_HOME", saved_state.c_str(), 1);
    else
        unsetenv("XDG_STATE_HOME");
    setenv("HOME", saved_home.c_str(), 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ondrivel
