// `ondrivel pilot`: the JSON-lines protocol, run whole through the command line with its lines
// given up front.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "app/cli.h"
#include "app/flight_recorder.h"
#include "app/game_runtime.h"
#include "app/replay_player.h"
#include "app/script_driver.h"
#include "engine/headless_app.h"
#include "engine/replay_store.h"
#include "platform/json.h"
#include "progress/PrefKeys.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

// Runs the pilot command in this process through run_cli, with string streams in place of the
// terminal. Every input line is written before the run starts, so a test cannot react to an
// answer; it checks the replies after the run has ended. Each test has its own temporary folder,
// removed with the fixture.
class PilotProtocolTest : public ::testing::Test {
  protected:
    PilotProtocolTest() : dir(test::make_temp_dir("ondrivel-pilot")) {
        // The 1 replaces a value already in the environment, so a developer's own setting cannot
        // change which assets the flights use.
        setenv("ONDRIVEL_ASSETS", ONDRIVEL_ASSETS, 1);
    }
    ~PilotProtocolTest() override { fs::remove_all(dir); }

    // The lines out, parsed; `code` the exit code.
    std::vector<Json> fly(const std::vector<std::string>& lines, int& code,
                          std::vector<std::string> extra = {}) {
        std::string text;
        for (const auto& l : lines) text += l + "\n";
        std::istringstream in(text);
        std::ostringstream out, err;
        // The data folder stands before the command's name and the level after it. Whatever a test
        // passes in `extra` goes last, so it can only add options for the command, such as --plane
        // or --record.
        std::vector<std::string> argv = {"ondrivel", "--data-dir", (dir / "data").string(),
                                         "pilot",    "--level",    "1"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        code = run_cli(argv, in, out, err);
        std::vector<Json> replies;
        std::istringstream back(out.str());
        for (std::string line; std::getline(back, line);) {
            // With exceptions off, a line that is not JSON becomes a discarded value and is still
            // pushed. The index of a reply therefore stays the index of its output line, and the
            // check below prints the text.
            replies.push_back(Json::parse(line, nullptr, false));
            EXPECT_FALSE(replies.back().is_discarded()) << line;
        }
        return replies;
    }

    fs::path dir;
};

TEST_F(PilotProtocolTest, SaysHelloWithTheKeysItTakes) {
    int code = -1;
    const auto replies = fly({"{\"quit\": true}"}, code, {"--plane", "2"});
    EXPECT_EQ(code, 0);
    // The hello comes before any input is answered, and a quit gets no answer of its own, so one
    // reply is the whole output. In the other tests the answer to input line n is replies[n] for
    // the same reason.
    ASSERT_EQ(replies.size(), 1u);
    const Json& h = replies[0]["hello"];
    EXPECT_EQ(h["version"], 1);
    EXPECT_EQ(h["level"], 1);
    EXPECT_EQ(h["plane"], 2);
    // One sixtieth of a second rounded to six decimals: 0.0166666... is printed as 0.016667, and
    // the comparison is exact.
    EXPECT_EQ(h["step"], 0.016667);
    std::vector<std::string> keys = h["keys"];
    for (const char* k : {"Left", "Right", "Up", "Down", "W", "A", "S", "D", "R", "F", "Space", "P",
                          "Escape", "F1"})
        EXPECT_NE(std::find(keys.begin(), keys.end(), k), keys.end()) << k;
    // The flight's keys and no others: not the full screen's nor the screenshot's.
    EXPECT_EQ(std::find(keys.begin(), keys.end(), "F12"), keys.end());
    // Fourteen different names were found above, so a size of 14 also rules out extra and repeated
    // keys.
    EXPECT_EQ(keys.size(), 14u);
}

TEST_F(PilotProtocolTest, ALineThatDoesNotReadEndsTheRunWithItsNumber) {
    struct Case {
        const char* line;
        const char* says;
    };
    const Case cases[] = {
        {"hold R", "not JSON"},
        {"[1, 2]", "not a JSON object"},
        {"{\"hold\": [\"Q\"]}", "no key \"Q\""},
        {"{\"hold\": [\"F12\"]}", "no key \"F12\""},
        {"{\"hold\": \"R\"}", "\"hold\" is a list"},
        {"{\"steps\": 0}", "\"steps\" is a whole number"},
        {"{\"steps\": 1.5}", "\"steps\" is a whole number"},
        {"{\"steps\": 36001}", "\"steps\" is a whole number"},
        {"{\"axes\": {\"Throttle\": 1}}", "no axis \"Throttle\""},
        {"{\"axes\": {\"Vertical\": 2}}", "from -1 to 1"},
        {"{\"axes\": [1]}", "\"axes\" maps"},
        {"{\"quit\": false}", "\"quit\" stands alone"},
        {"{\"quit\": true, \"steps\": 2}", "\"quit\" stands alone"},
        {"{\"hold\": [], \"fly\": true}", "unknown field \"fly\""},
    };
    // Each bad line goes in third, after two good ones and before another good one. That shows the
    // error carries the input's line number, counted from 1 without the hello, and that the run
    // stops there. The second line also shows that a key name may be lower case.
    for (const Case& c : cases) {
        int code = -1;
        const auto replies =
            fly({"{\"steps\": 2}", "{\"hold\": [\"r\"]}", c.line, "{\"steps\": 5}"}, code);
        EXPECT_EQ(code, 2) << c.line;
        ASSERT_EQ(replies.size(), 4u) << c.line;  // hello, two answers, the error; nothing after
        ASSERT_TRUE(replies[3].contains("error")) << c.line;
        const std::string error = replies[3]["error"];
        EXPECT_EQ(error.rfind("line 3: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.line << " gave: " << error;
    }
}

TEST_F(PilotProtocolTest, HeldKeysFlyAsTheSameKeysOfAScript) {
    // The same keys from the same start, once by the protocol and once by a script: one
    // flight, line for line.
    int code = -1;
    // At 60 steps a second, 240, 90, 45 and 120 steps are the script's 4, 1.5, 0.75 and 2 seconds.
    // The single step in front has no line of its own in the script. A hold replaces the one
    // before it, and the last line has none, which must fly like the script's released keys.
    const auto replies = fly({"{\"steps\": 1}", "{\"hold\": [\"R\"], \"steps\": 240}",
                              "{\"hold\": [\"R\", \"Down\"], \"steps\": 90}",
                              "{\"hold\": [\"Left\"], \"steps\": 45}", "{\"steps\": 120}"},
                             code, {"--record", (dir / "pilot.odr").string()});
    ASSERT_EQ(code, 0);
    ASSERT_EQ(replies.size(), 6u);
    std::string why;
    const auto pilot = ReplayStore::read_file(dir / "pilot.odr", why);
    ASSERT_TRUE(pilot) << why;

    HeadlessApp app;
    RuntimeOptions o;
    o.data_dir = dir / "script";
    o.log_dir = dir / "script" / "logs";
    o.assets = ONDRIVEL_ASSETS;
    o.echo_log = false;
    GameRuntime runtime(app, o);
    // The level must match the --level 1 that fly passes, and it has to be set before the scene is
    // loaded below.
    runtime.prefs().set_int(prefkeys::CurrentLevel, 1);
    std::vector<std::string> lines;
    FlightRecorder recorder(runtime.engine(), runtime.prefs(), &runtime.ui(),
                            {"script", {}, nullptr, false});
    recorder.set_transcript_sink(
        [&](const std::string&, const std::string& l) { lines.push_back(l); });
    runtime.engine().load_scene_now(2);
    ScriptError error;
    // A hold does not make the script wait, so each is followed by a wait of the same length. That
    // is how R and Down stay down together for one and the same 1.5 seconds.
    auto script = parse_script(
        "hold R 4\nwait 4\nrelease R\nhold R 1.5\nhold Down 1.5\nwait 1.5\n"
        "release R\nrelease Down\nhold Left 0.75\nwait 0.75\nrelease Left\n"
        "wait 2\n",
        "same.script", error);
    ASSERT_TRUE(script) << error.message;
    std::ostringstream out, err;
    ScriptDriver driver(runtime.engine(), &runtime.ui(), std::move(*script), out, err);
    while (driver.before_frame()) runtime.engine().frame(1.0 / 60.0);
    // The flight has to be closed before kept() is read; the script ends in mid-air, with no
    // result to close it.
    recorder.finish();
    ASSERT_EQ(recorder.kept().size(), 1u);
    const ReplayResult& scripted = recorder.kept()[0].result;
    EXPECT_EQ(scripted.transcript_lines, pilot->result.transcript_lines);
    EXPECT_EQ(scripted.transcript_digest, pilot->result.transcript_digest);
    // And it went somewhere: off the runway, banked left.
    const Json& last = replies.back();
    // Two recordings of a plane that stood still would also be equal, so the last answer must show
    // a real flight. A left turn brings the heading down from 360: between 180 and 355 means more
    // than 5 and less than 180 degrees to the left.
    EXPECT_GT(last["alt"].get<int>(), 10) << last.dump();
    EXPECT_LT(last["heading"].get<double>(), 355.0) << last.dump();
    EXPECT_GT(last["heading"].get<double>(), 180.0) << last.dump();
}

TEST_F(PilotProtocolTest, TheReadoutsAreTheHudsAsTheTranscriptPrintsThem) {
    int code = -1;
    const auto replies =
        fly({"{\"hold\": [\"R\"], \"steps\": 600}", "{\"hold\": [], \"steps\": 300}"}, code,
            {"--record", (dir / "readouts.odr").string()});
    ASSERT_EQ(code, 0);
    ASSERT_EQ(replies.size(), 3u);
    // The transcript's state lines read the instruments' labels at each whole second.
    std::string why;
    auto recorded = ReplayStore::read_file(dir / "readouts.odr", why);
    ASSERT_TRUE(recorded) << why;
    const auto shared = std::make_shared<const Replay>(std::move(*recorded));
    ReplayFolder folder(*shared);
    HeadlessApp app;
    RuntimeOptions o;
    o.assets = ONDRIVEL_ASSETS;
    o.echo_log = false;
    // The options must be filled before the runtime is built from them, while the recorded
    // settings are applied to the finished runtime. The folder is declared first, so it outlives
    // the runtime that works in it.
    set_replay_runtime_options(*shared, folder, o);
    GameRuntime runtime(app, o);
    apply_replay_settings(runtime, *shared);
    std::vector<std::string> states;
    ReplayPlayer player(runtime, shared, [&](const std::string& kind, const std::string& l) {
        if (kind == "state") states.push_back(l);
    });
    ASSERT_TRUE(player.begin(why)) << why;
    while (player.step()) {
    }
    // Checked before the readouts: if the replay had strayed from the recording, its state lines
    // would describe another flight.
    ASSERT_TRUE(player.matches());
    for (const Json& r : {replies[1], replies[2]}) {
        char want[64];
        // Built exactly as the transcript prints it, newline included. A time of 10, height 7 and
        // speed 42 give "t=10.00 state alt=07 speed=42".
        std::snprintf(want, sizeof want, "t=%.2f state alt=%02d speed=%02d\n", r["t"].get<double>(),
                      r["alt"].get<int>(), r["spd"].get<int>());
        EXPECT_NE(std::find(states.begin(), states.end(), want), states.end()) << want;
    }
    EXPECT_EQ(replies[1]["t"], 10.0);
    EXPECT_EQ(replies[1]["fuel"], 97);  // as the counter read after its ninth tick, at 9.02 s
    EXPECT_EQ(replies[1]["next"]["what"], "GATE");
    EXPECT_GT(replies[1]["power"].get<double>(), 0.9);
}

TEST_F(PilotProtocolTest, TheEndOfTheMissionIsItsResultAndTheRunGoesOnToTheEndOfInput) {
    // Full power down the runway, the nose pushed down once airborne: into the ground.
    int code = -1;
    const auto replies = fly({"{\"hold\": [\"R\", \"S\"], \"steps\": 720}",
                              "{\"hold\": [\"W\"], \"steps\": 3000}", "{\"steps\": 60}"},
                             code);
    // A lost mission is an ordinary outcome, so the exit code is still 0. No quit is sent either:
    // the end of the input ends the run.
    EXPECT_EQ(code, 0);
    ASSERT_EQ(replies.size(), 4u);
    const Json& end = replies[2];
    ASSERT_FALSE(end["result"].is_null()) << end.dump();
    EXPECT_EQ(end["result"]["won"], false);
    EXPECT_EQ(end["result"]["cause"], "You crashed into the ground.");
    std::vector<std::string> kinds;
    for (const Json& e : end["events"]) kinds.push_back(e["kind"]);
    // Only the presence of these kinds is checked, so other events and another order are accepted.
    for (const char* k : {"crash", "failed", "cause", "panel"})
        EXPECT_NE(std::find(kinds.begin(), kinds.end(), k), kinds.end()) << k;
    // The flight stopped at its panel, part way through the line; later lines see the same.
    EXPECT_LT(end["t"].get<double>(), 12.0 + 50.0);
    // The result is repeated in later answers, but the events belong to the one answer in which
    // they happened. The 60 steps asked for after the end do not move the clock.
    EXPECT_EQ(replies[3]["t"], end["t"]);
    EXPECT_EQ(replies[3]["result"], end["result"]);
    EXPECT_TRUE(replies[3]["events"].empty());
    // The data folder keeps the flight, as it keeps every flight.
    EXPECT_TRUE(fs::exists(dir / "data" / "replays" / "last.odr"));
}

}  // namespace
}  // namespace ondrivel
