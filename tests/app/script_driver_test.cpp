/*
 * Holds the mission script language and its driver to their contract at three levels. Script text
 * first goes through parse_script alone, checking the error line and message or the commands it
 * gives. Next, parsed scripts drive a small UI scene in process: ScriptRunTest's run asks the
 * driver before each engine frame whether to go on, then returns its exit code, with the engine,
 * the stored prefs and the output streams carrying over between runs in one test. Last, the built
 * binary is launched as a child process, so that exit codes, printed messages and stored data are
 * seen as a shell sees them.
 */
#include "app/script_driver.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/ui_demo_fixture.h"
#include "audio/audio_system.h"
#include "audio/null_audio_device.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"
#include "ui/ui_system.h"

namespace ondrivel {
namespace {

TEST(ScriptParseTest, BadLinesNameTheirLineAndProblem) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"fly 3", 1, "unknown command 'fly'"},
        {"# a comment\n\nwait", 3, "expected wait SECONDS"},
        {"wait soon", 1, "'soon' is not a number of seconds from 0 to 86400"},
        {"wait -1", 1, "'-1' is not a number of seconds"},
        {"wait nan", 1, "'nan' is not a number"},
        {"click Play Now", 1, "expected click NAME"},
        {"click \"Play", 1, "a quote is not closed"},
        {"click \"Play\"x", 1, "a closing quote must end its word"},
        {"click Pl\"ay", 1, "a quote inside a word"},
        {"click \"\"", 1, "empty name"},
        {"axis Vertical 2", 1, "axis value '2' is not a number from -1 to 1"},
        {"button Fire1 held", 1, "button value 'held' is not 0 or 1"},
        {"expect-scene one", 1, "scene 'one' is not a build index"},
        {"expect-text Title", 1, "expected expect-text NAME \"TEXT\""},
        {"wait 1\r\npress Escape\r\nkey", 3, "expected key KEY"},
        {"autopilot off", 1, "expected 'autopilot on'"},
        {"hold Left", 1, "expected hold KEY SECONDS"},
        {"hold Left soon", 1, "'soon' is not a number of seconds"},
        {"release", 1, "expected release KEY"},
        {"wait 1\npress Lef", 2, "'Lef' is not a key: keys go by SDL's names"},
        {"hold \"Shift Left\" 1", 1, "'Shift Left' is not a key"},
        {"release \"Pad Z\"", 1, "'Pad Z' is not a key"},
        {"key \"\"", 1, "empty name"},
    };
    for (const auto& c : cases) {
        ScriptError e;
        EXPECT_FALSE(parse_script(c.text, "t.script", e)) << c.text;
        EXPECT_EQ(e.line, c.line) << c.text;
        // Only a part of the message is looked for, so a case may leave out the rest, as "'-1' is
        // not a number of seconds" leaves out the range.
        EXPECT_NE(e.message.find(c.message), std::string::npos) << c.text << " gave: " << e.message;
    }
}

// Keys by SDL's names for their places in any case, pad buttons as "Pad " and SDL's name.
TEST(ScriptParseTest, KeysAndPadButtonsAreReadThroughTheNameTable) {
    ScriptError e;
    auto s = parse_script(
        "press Escape\nhold space 0.5\nkey \"Keypad Enter\"\nrelease \"Pad a\"\n"
        "press \"Pad dpup\"\npress \"Left Shift\"\n",
        "t.script", e);
    // An assertion that stops the test, as the lines below dereference s and index its commands.
    ASSERT_TRUE(s) << e.message;
    ASSERT_EQ(s->commands.size(), 6u);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. A ScriptKey names either a key or a pad button: a key leaves the button empty,
    // and a pad button leaves the key at None.
    EXPECT_EQ(s->commands[0].key, (ScriptKey{Key::Escape, std::nullopt}));
    EXPECT_EQ(s->commands[1].key, (ScriptKey{Key::Space, std::nullopt}));
    EXPECT_EQ(s->commands[2].key, (ScriptKey{Key::KeypadEnter, std::nullopt}));
    EXPECT_EQ(s->commands[3].key, (ScriptKey{Key::None, PadButton::A}));
    EXPECT_EQ(s->commands[4].key, (ScriptKey{Key::None, PadButton::DpadUp}));
    EXPECT_EQ(s->commands[5].key, (ScriptKey{Key::LeftShift, std::nullopt}));
}

TEST(ScriptParseTest, QuotesCommentsAndValues) {
    ScriptError e;
    auto s = parse_script(
        "  # set up\n"
        "wait 2.5   # a trailing comment\n"
        "click \"Sound: On\"\n"
        "expect-text Title \"say \\\"hi\\\" \\\\ #1\"\n"
        "button Fire1 true\n"
        "axis vert -0.5\n"
        "expect-pref Coins 600\n",
        "t.script", e);
    ASSERT_TRUE(s) << e.message;
    ASSERT_EQ(s->commands.size(), 6u);
    EXPECT_EQ(s->commands[0].kind, ScriptCommand::Kind::Wait);
    EXPECT_EQ(s->commands[0].number, 2.5);
    EXPECT_EQ(s->commands[0].line, 2);
    EXPECT_EQ(s->commands[1].name, "Sound: On");
    EXPECT_EQ(s->commands[2].value, "say \"hi\" \\ #1");
    // The word true is read as 1, the same as "button Fire1 1".
    EXPECT_EQ(s->commands[3].number, 1.0);
    EXPECT_EQ(s->commands[4].number, -0.5);
    // The expected value stays text here, since the script does not say whether the pref is stored
    // as an int, a float or a string.
    EXPECT_EQ(s->commands[5].value, "600");
}

// The script driver on a small UI scene of its own, in process.
class ScriptRunTest : public test::EngineTest {
  protected:
    ScriptRunTest() {
        auto dev = std::make_unique<NullAudioDevice>();
        // The audio system takes ownership on the next line, so this plain pointer is kept to read
        // what was played. It is valid only as long as audio is.
        device = dev.get();
        audio = std::make_unique<AudioSystem>(*engine, std::move(dev));
        ui = std::make_unique<UiSystem>(*engine);
        engine->register_scene(0, "UiFixture", [](Engine& e) { test::build_ui_fixture_scene(e); });
        engine->load_scene_now(0);
    }
    // Both systems were built on the engine, so they go here, the later one first, before the base
    // class is torn down.
    ~ScriptRunTest() override {
        ui.reset();
        audio.reset();
    }
    // Runs a script to its end and returns the driver's exit code, or 2 when the text does not
    // parse. The frame count starts again with each run, but out and err only grow, and the scene,
    // held keys and prefs stay as the last run left them.
    int run(const std::string& text) {
        ScriptError e;
        auto s = parse_script(text, "t.script", e);
        EXPECT_TRUE(s) << e.line << ": " << e.message;
        if (!s) return 2;
        ScriptDriver driver(*engine, ui.get(), std::move(*s), out, err);
        frames = 0;
        // The driver acts before the frame, so the frame sees its input. When it returns false no
        // further frame is run, which is why scripts that end in a release add "wait 0" to give it
        // one.
        while (driver.before_frame()) {
            engine->frame(HeadlessRunner::kFrameSeconds);
            ++frames;
        }
        return driver.exit_code();
    }
    NullAudioDevice* device;
    std::unique_ptr<AudioSystem> audio;
    std::unique_ptr<UiSystem> ui;
    std::ostringstream out, err;
    int frames = 0;
};

TEST_F(ScriptRunTest, APassingScriptDrivesTheGame) {
    const int code =
        run("expect-scene 0\n"
            "expect-active MainMenuPanel\n"
            "expect-inactive GamePlay\n"
            "expect-text Title \"Ondrivel\"\n"
            "click Menu_To_Play\n"
            "expect-active GamePlay\n"
            "expect-inactive MainMenuPanel\n"
            "wait 2.5\n"
            "expect-text FuelConter \"90\"\n"
            "press Escape\n"
            "expect-active PausePanel\n"
            "wait-real 3\n"
            "expect-text FuelConter \"90\"\n"  // paused: the fuel clock stands still

            "click \"Resume\"\n"
            "expect-active GamePlay\n"
            "axis Vertical 0.5\n"
            "button Fire1 1\n"
            "wait 0\n"
            "click Pause_Resume\n"
            "click Home\n"
            "expect-scene 0\n"
            "click \"Sound: On\"\n"
            "expect-pref Sound 0\n"
            "expect-text Sound_set \"Sound: Off\"\n"
            "screenshot shot.png\n");
    EXPECT_EQ(code, 0) << err.str();
    EXPECT_EQ(err.str(), "");
    // A screenshot without a window is a note on the normal output, not a failure: the exit code
    // is still 0 and err is empty.
    EXPECT_NE(out.str().find("t.script:25: screenshot skipped: headless run"), std::string::npos);
    // The axes set by the script stay: nothing on screen overwrote them.
    EXPECT_EQ(engine->input().axis("Vertical"), 0.5f);
    EXPECT_TRUE(engine->input().button("Fire1"));
    // The first frame, wait 2.5 at 60 frames a second, wait-real 3, and one frame for each
    // action and for wait 0.
    EXPECT_NEAR(frames, 1 + 150 + 180 + 8, 3);
    // The pause muted the game: its click was played at master volume 0.
    bool muted_click = false;
    for (auto& s : device->one_shots()) muted_click |= s.clip == "click" && s.master_volume == 0.0f;
    EXPECT_TRUE(muted_click);
}

// A hold of 0 seconds lasts until a release; a longer one ends by itself. In the first case G has
// about 0.25 s of its 0.5 left when the script ends, and the end of a script lets nothing go, so
// both keys are still down.
TEST_F(ScriptRunTest, HeldKeysOverlapAndGoUpOnTimeOrWhenReleased) {
    Input& in = engine->input();
    struct Case {
        const char* script;
        bool g_held, h_held;
    } cases[] = {
        {"hold G 0.5\nhold H 0\nwait 0.25\n", true, true},  // both down, the script went on
        {"hold G 0.2\nwait 0.3\n", false, false},           // its time is over
        {"hold H 0\nwait 0.1\nrelease H\nwait 0\n", false, false},
        {"hold H 0\nwait 0.1\nrelease G\nwait 0\n", false, true},  // only the named key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        EXPECT_EQ(run(c.script), 0) << err.str();
        EXPECT_EQ(in.key_held(Key::G), c.g_held);
        EXPECT_EQ(in.key_held(key_from_name("H")), c.h_held);
        // Keys left down would carry over into the next case, since every case shares one engine.
        in.feed_key("G", false);
        in.feed_key("H", false);
        engine->frame(HeadlessRunner::kFrameSeconds);
    }
    // A pad button held again stays down once: one release lets it go.
    EXPECT_EQ(run("hold \"Pad x\" 0\nhold \"Pad x\" 0\nwait 0.1\n"), 0) << err.str();
    EXPECT_TRUE(in.pad_button_held(PadButton::X));
    EXPECT_EQ(run("release \"Pad x\"\nwait 0\n"), 0) << err.str();
    EXPECT_FALSE(in.pad_button_held(PadButton::X));
}

TEST_F(ScriptRunTest, TheFirstFailedExpectationEndsTheRun) {
    const int code =
        run("click Menu_To_Play\n"
            "# the pause panel is not open yet\n"
            "expect-active PausePanel\n"
            "click Pause_Resume\n");
    EXPECT_EQ(code, 1);
    // The whole of err is compared, so a second message after the first failure would be caught as
    // well.
    EXPECT_EQ(err.str(), "t.script:3: expect-active PausePanel: 'PausePanel' is inactive\n");
    EXPECT_TRUE(engine->find("GamePlay"));  // line 4 never ran: still flying
}

// Every script here fails on its only command, so the scene stays as built and the cases do not
// depend on their order. Hidden things are told apart from missing ones, with the inactive parent
// named.
TEST_F(ScriptRunTest, FailuresSayWhatWasFound) {
    struct Case {
        const char* script;
        const char* found;
    };
    const Case cases[] = {
        {"expect-active Nobody", "t.script:1: expect-active Nobody: no object named 'Nobody'"},
        {"autopilot on", "t.script:1: autopilot on: no mission is being flown"},
        {"expect-inactive MainMenuPanel", "'MainMenuPanel' is active"},
        {"expect-active Pause_Resume", "'Pause_Resume' is hidden: 'GamePlay' is inactive"},
        {"expect-text Title \"Ondrive\"", "'Title' reads \"Ondrivel\""},
        {"expect-text Canvas \"x\"", "'Canvas' reads"},
        {"expect-text \"Main Camera\" \"x\"", "'Main Camera' has no label"},
        {"expect-pref Coins 600", "Coins is not stored"},
        {"expect-scene 2", "scene 0 (\"UiFixture\") is loaded"},
        {"click Level1",
         "no button named or labelled 'Level1' (pressable: Menu_To_Play, Sound_set, Quit)"},
        {"expect-text FuelConter \"50\"", "'FuelConter' reads \"100\" (not shown)"},
        {"click Home", "button 'Home' is hidden: 'PausePanel' is inactive"},
    };
    for (const auto& c : cases) {
        // Cleared because run only appends: a message from an earlier case could otherwise satisfy
        // the search.
        err.str("");
        EXPECT_EQ(run(c.script), 1) << c.script;
        EXPECT_NE(err.str().find(c.found), std::string::npos) << c.script << " gave: " << err.str();
    }
    // One pref of each stored type, as the comparison and the wording of a failure follow the
    // type: numbers are shown bare and text in quotes.
    prefs->set_int("Coins", 500);
    prefs->set_float("Speed", 1.5f);
    prefs->set_string("Name", "Ace");
    const std::pair<const char*, const char*> prefs_cases[] = {
        {"expect-pref Coins 600", "Coins is 500"},
        {"expect-pref Speed 2", "Speed is 1.5"},
        {"expect-pref Name Bob", "Name is the text \"Ace\""},
    };
    for (auto& [script, found] : prefs_cases) {
        err.str("");
        EXPECT_EQ(run(script), 1);
        EXPECT_NE(err.str().find(found), std::string::npos) << err.str();
    }
    EXPECT_EQ(run("expect-pref Coins 500\nexpect-pref Speed 1.5\nexpect-pref Name Ace\n"), 0)
        << err.str();
}

// Escape pauses the flight, so one second of game time would never pass. The driver must end the
// run with a failure rather than loop for ever.
TEST_F(ScriptRunTest, AGameWaitOnAStoppedClockGivesUpWithAHint) {
    const int code = run("click Menu_To_Play\npress Escape\nwait 1\n");
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.str().find("t.script:3: wait 1: game time stood at"), std::string::npos)
        << err.str();
    EXPECT_NE(err.str().find("use wait-real"), std::string::npos);
}

TEST_F(ScriptRunTest, QuittingEndsTheWaits) {
    const int code = run("press Escape\nclick Quit_Yes\nwait 100\nexpect-active QuitPanel\n");
    EXPECT_EQ(code, 0) << err.str();
    // Far below the 6000 frames that "wait 100" takes at 60 frames a second.
    EXPECT_LT(frames, 10);
    EXPECT_NE(out.str().find("the game quit"), std::string::npos);
}

// Launches the built program through the shell, with the script and the data folders in a
// temporary folder removed after each test.
class ScriptCommandTest : public ::testing::Test {
  protected:
    ScriptCommandTest() : dir(test::make_temp_dir("ondrivel-script")) {}
    ~ScriptCommandTest() override { std::filesystem::remove_all(dir); }
    // Returns the program's exit code, or -1 when it could not be started or did not exit
    // normally. Runs in one test that give the same data name share what is stored; another name
    // starts afresh.
    int run(const std::string& script, std::string& output, const std::string& data = "data") {
        const auto file = dir / "case.script";
        // The unnamed stream is destroyed at the end of this statement, so the script is written
        // out and closed before the program opens it.
        std::ofstream(file) << script;
        // The single quotes keep a path with spaces as one argument. The pipe carries standard
        // output only, so 2>&1 brings the error messages into it too.
        const std::string cmd = std::string(ONDRIVEL_BINARY) + " --data-dir '" +
                                (dir / data).string() + "' script '" + file.string() + "' 2>&1";
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return -1;
        output.clear();
        char buf[256];
        while (fgets(buf, sizeof buf, p)) output += buf;
        // pclose gives a wait status, not the exit code itself. A run ended by a signal becomes
        // -1, so a crash cannot pass for one of the expected codes 0, 1 or 2.
        const int status = pclose(p);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::path dir;
};

// The command runs the game itself from its start scene, against the given data folder.
TEST_F(ScriptCommandTest, ExitCodesTellPassFailAndBadScripts) {
    std::string out;
    EXPECT_EQ(run("expect-scene 0\nwait 2.5\nexpect-scene 1\nexpect-pref review 1\n", out, "a"), 0)
        << out;
    EXPECT_NE(out.find("case.script: passed"), std::string::npos) << out;
    // A folder of its own, since the run above stored review as 1 and a launch that finds it stays
    // in the start scene, never reaching scene 1.
    EXPECT_EQ(run("wait 2.5\nexpect-scene 0\nwait 100\n", out, "b"), 1);
    EXPECT_NE(out.find("case.script:2: expect-scene 0: scene 1 (\"Menu\") is loaded"),
              std::string::npos)
        << out;
    // A script that does not parse gives 2, apart from the 1 of a script that ran and failed.
    EXPECT_EQ(run("wait\n", out), 2);
    EXPECT_NE(out.find("case.script:1: expected wait SECONDS"), std::string::npos) << out;
    EXPECT_EQ(run("wait 1\nclick \"Nowhere\"\n", out), 1);
    EXPECT_NE(out.find("case.script:2: click \"Nowhere\": no button named or labelled 'Nowhere'"),
              std::string::npos)
        << out;
}

// Both runs use the default data folder. The second checks Sound before doing anything, so the 0
// it finds can only come from the first.
TEST_F(ScriptCommandTest, WhatARunStoresIsThereForTheNext) {
    std::string out;
    EXPECT_EQ(run("wait 7.5\nclick Continue\nclick Sound_set\nexpect-pref Sound 0\n", out), 0)
        << out;
    // The second launch asks for a rating and stays in the start scene.
    EXPECT_EQ(run("expect-pref Sound 0\nexpect-pref review 1\nwait 3\nexpect-scene 0\n", out), 0)
        << out;
}

}  // namespace
}  // namespace ondrivel
