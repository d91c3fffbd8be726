// --trace: the lines for rules the transcript does not show, each held to the rule it reports,
// from whole flights of the test pilot, a script through the menus and the analytics path.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "ads/AdmobManager.h"
#include "app/cli.h"
#include "app/game_runtime.h"
#include "app/trace_lines.h"
#include "engine/headless_app.h"
#include "mission/MissionCatalogue.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 60.0;
// How far a time in the trace may be from the rule's: a change is seen from the next frame (a
// component's order in its frame), a step ends on the frame it passes its mark, and the times
// are printed to a hundredth.
constexpr double kSlack = 2.0 * kFrame + 0.01;

// One transcript line: its time, kind, the words after the kind, and those of the form
// key=value (a quoted value loses its quotes).
struct Line {
    double t = 0.0;
    std::string kind;
    std::vector<std::string> words;
    std::map<std::string, std::string> fields;
    double number(const std::string& key) const {
        auto it = fields.find(key);
        return it == fields.end() ? std::nan("") : std::stod(it->second);
    }
    bool has(const std::string& word) const {
        return std::find(words.begin(), words.end(), word) != words.end();
    }
};

std::vector<Line> parse(const std::string& transcript) {
    std::vector<Line> out;
    std::istringstream in(transcript);
    std::string text;
    while (std::getline(in, text)) {
        if (text.rfind("t=", 0) != 0) continue;
        Line l;
        std::vector<std::string> words;
        std::string word;
        bool quoted = false;
        for (std::size_t i = 2; i <= text.size(); ++i) {
            const char c = i < text.size() ? text[i] : ' ';
            if (c == '\\' && quoted && i + 1 < text.size()) {
                word += text[++i];
            } else if (c == '"') {
                quoted = !quoted;
            } else if (c == ' ' && !quoted) {
                if (!word.empty()) words.push_back(word);
                word.clear();
            } else {
                word += c;
            }
        }
        l.t = std::stod(words.at(0));
        l.kind = words.at(1);
        l.words.assign(words.begin() + 2, words.end());
        for (const auto& w : l.words)
            if (auto eq = w.find('='); eq != std::string::npos)
                l.fields[w.substr(0, eq)] = w.substr(eq + 1);
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<Line> of_kind(const std::vector<Line>& lines, const std::string& kind) {
    std::vector<Line> out;
    for (const auto& l : lines)
        if (l.kind == kind) out.push_back(l);
    return out;
}

// Angles in degrees, as far apart as they are round the circle.
double angle_apart(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

class TraceTest : public ::testing::Test {
  protected:
    TraceTest() : dir(test::make_temp_dir("ondrivel-trace")) {
        setenv("ONDRIVEL_ASSETS", ONDRIVEL_ASSETS, 1);
    }
    ~TraceTest() override {
        unsetenv("ONDRIVEL_ASSETS");
        fs::remove_all(dir);
    }
    // A whole command in a data folder of its own (`folder` under the test's).
    int run(std::vector<std::string> args, const std::string& folder) {
        args.insert(args.begin(), {"ondrivel", "--data-dir", (dir / folder).string()});
        out.str("");
        err.str("");
        return run_cli(args, out, err);
    }
    fs::path dir;
    std::ostringstream out, err;
};

// The route's hand-overs, its end, the end points entered, the hits on a chased aeroplane, the
// escort's greatest distance, the staged checkpoints and the cameras' render limits, on the
// six levels that have them, each checked against what the rule says.
TEST_F(TraceTest, SimTracesTheRulesOfEachLevelAsTheyHappen) {
    for (const int level : {3, 6, 9, 12, 15, 19}) {
        SCOPED_TRACE("level " + std::to_string(level));
        ASSERT_EQ(run({"sim", "--level", std::to_string(level), "--bot", "--trace"},
                      std::to_string(level)),
                  0)
            << out.str();
        const auto lines = parse(out.str());
        const OpponentRole role = MissionCatalogue::opponent(level);
        const double won = of_kind(lines, "complete").at(0).t;

        // A waypoint is handed over within 200 units of the one before, one after the other,
        // and never sooner than 5 s after the last; after the last, the route ends (again every
        // 5 s while the aeroplane stays near it), each time within 200 units.
        const auto handed = of_kind(lines, "waypoint");
        if (role != OpponentRole::None) {
            ASSERT_GE(handed.size(), 2u);
            EXPECT_EQ(handed[0].t, 0.0);
            EXPECT_EQ(handed[0].number("index"), 0);
            std::vector<Line> route;
            for (const Line& l : lines)
                if (l.kind == "waypoint" || l.kind == "route-end") route.push_back(l);
            double last = route[0].t;
            int index = 0;
            for (std::size_t i = 1; i < route.size(); ++i) {
                const Line& l = route[i];
                EXPECT_LT(l.number("reached"), 200.0) << l.t;
                EXPECT_GE(l.t - last, 5.0 - 1e-6) << l.t;
                last = l.t;
                const int of = static_cast<int>(l.number("of"));
                if (l.kind == "waypoint") {
                    EXPECT_EQ(l.number("index"), ++index) << l.t;
                    EXPECT_LT(index, of);
                } else {
                    EXPECT_EQ(index, of - 1) << "the route ended before its last waypoint";
                    EXPECT_EQ(l.number("index"), of - 1);
                }
            }
        } else {
            EXPECT_TRUE(handed.empty());
        }

        // End points: the player's wins unless it is the chased aeroplane's; the computer's
        // loses the race or the chase while the mission is open, and does nothing on an escort.
        for (const Line& l : of_kind(lines, "end-point")) {
            const std::string rule = l.fields.at("rule");
            if (l.fields.at("by") == "player")
                EXPECT_EQ(rule, role == OpponentRole::Chase ? "none" : "wins") << l.t;
            else if (role == OpponentRole::Escort)
                EXPECT_EQ(rule, "none") << l.t;
            else
                EXPECT_EQ(rule, l.t < won ? "fails" : "over") << l.t;
        }
        if (role == OpponentRole::Race) {  // the player got there first: the race is won
            EXPECT_EQ(of_kind(lines, "end-point").at(0).fields.at("by"), "player");
        }

        // The chased aeroplane is hit while the player is within 250 units: its bar drains
        // 0.0006 a sixtieth of a second from the frame the hit begins until the frame it ends
        // (out of reach, or the bar empty, which wins the chase that frame).
        const auto hits = of_kind(lines, "target-hit");
        if (role == OpponentRole::Chase) {
            ASSERT_GE(hits.size(), 2u);
            for (std::size_t i = 0; i + 1 < hits.size(); i += 2) {
                const Line& begins = hits[i];
                const Line& ends = hits[i + 1];
                ASSERT_TRUE(begins.has("begins") && ends.has("ends")) << begins.t;
                EXPECT_LT(begins.number("dist"), MissionCatalogue::kChaseDrainRange);
                // The begins line shows its own frame's drain already.
                const double per_second = MissionCatalogue::kChaseDrainPer60th * 60.0;
                const double health = std::max(
                    0.0, begins.number("health") + per_second * (kFrame - (ends.t - begins.t)));
                EXPECT_NEAR(ends.number("health"), health, 0.0011) << ends.t;
                // Between them every reading of the distance was within reach.
                for (const Line& s : of_kind(lines, "state")) {
                    if (s.t > begins.t + kFrame && s.t < ends.t - kFrame &&
                        s.fields.count("dist")) {
                        EXPECT_LE(s.number("dist"), MissionCatalogue::kChaseDrainRange) << s.t;
                    }
                }
            }
            EXPECT_EQ(hits.back().number("health"), 0.0);  // emptied: the chase is won
            EXPECT_NEAR(hits.back().t, won, 1e-6);
        } else {
            EXPECT_TRUE(hits.empty());
        }

        // An escort's stars come from the greatest distance, which no reading went beyond.
        const Line stars = of_kind(lines, "stars").at(0);
        if (role == OpponentRole::Escort) {
            const double greatest = stars.number("greatest-distance");
            ASSERT_FALSE(std::isnan(greatest)) << "no greatest distance on the stars line";
            const int want = greatest < 350.0 ? 3 : greatest < 400.0 ? 2 : 1;
            EXPECT_EQ(stars.words.at(0), std::to_string(want));
            double read = 0.0;
            for (const Line& s : of_kind(lines, "state"))
                if (s.fields.count("dist")) read = std::max(read, s.number("dist"));
            EXPECT_GT(read, 0.0);
            EXPECT_LE(read, greatest + 0.5);
        } else {
            EXPECT_EQ(stars.fields.count("greatest-distance"), 0u);
        }

        // Staged checkpoints (level 15): reset dormant, then the chain wakes one at a time;
        // the inner ring grows from 55 % to full in 1.2 s, both rings turn at 45 degrees a
        // second until the pass disables it, when the next wakes; it holds 1 s, shrinks to
        // nothing in 1.2 s, and its rings turn no more.
        const auto staged = of_kind(lines, "checkpoint");
        if (level == 15) {
            std::map<int, std::vector<Line>> by_id;
            for (const Line& l : staged) by_id[static_cast<int>(l.number("id"))].push_back(l);
            ASSERT_EQ(by_id.size(), 13u);
            double woke_next = 0.0;
            for (const auto& [id, steps] : by_id) {
                SCOPED_TRACE("checkpoint " + std::to_string(id));
                ASSERT_GE(steps.size(), 2u);
                EXPECT_EQ(steps[0].fields.at("step"), "reset");
                EXPECT_EQ(steps[0].fields.at("state"), "Inactive");
                EXPECT_EQ(steps[0].number("inner"), 0.55);
                const Line& active = steps[1];
                EXPECT_EQ(active.fields.at("state"), "Active");
                EXPECT_EQ(active.fields.at("step"), "entered");
                EXPECT_EQ(active.number("anim"), 1.0);
                EXPECT_EQ(active.number("inner"), 0.55);
                if (id > 1) {
                    EXPECT_NEAR(active.t, woke_next, 1e-6) << "woken with the pass";
                }
                if (steps.size() < 3) continue;  // the last may still be growing at the win
                const Line& grown = steps[2];
                EXPECT_EQ(grown.fields.at("step"), "grown");
                EXPECT_NEAR(grown.t - active.t, 1.2, kSlack);
                EXPECT_EQ(grown.number("inner"), 1.0);
                if (steps.size() < 4) continue;
                const Line& disabled = steps[3];
                EXPECT_EQ(disabled.fields.at("state"), "Disabled");
                EXPECT_EQ(disabled.fields.at("step"), "entered");
                woke_next = disabled.t;
                EXPECT_LE(angle_apart(disabled.number("turn"), 45.0 * (disabled.t - grown.t)),
                          45.0 * kSlack);
                ASSERT_EQ(steps.size(), 6u);
                const Line& held = steps[4];
                const Line& shrunk = steps[5];
                EXPECT_EQ(held.fields.at("step"), "held");
                EXPECT_NEAR(held.t - disabled.t, 1.0, kSlack);
                EXPECT_EQ(held.number("scale"), 1.0);
                EXPECT_EQ(shrunk.fields.at("step"), "shrunk");
                EXPECT_NEAR(shrunk.t - disabled.t, 2.2, kSlack);
                EXPECT_EQ(shrunk.number("scale"), 0.0);
                EXPECT_EQ(held.number("turn"), disabled.number("turn"));
                EXPECT_EQ(shrunk.number("turn"), disabled.number("turn"));
            }
        } else {
            EXPECT_TRUE(staged.empty());
        }

        // The flight's camera draws the world (layer 0) out to the fog's end and no farther.
        const auto limits = of_kind(lines, "render-limit");
        ASSERT_EQ(limits.size(), 1u);
        EXPECT_EQ(limits[0].t, 0.0);
        EXPECT_EQ(limits[0].fields.at("camera"), "MainCamera");
        EXPECT_EQ(limits[0].fields.at("name"), "Default");
        EXPECT_EQ(limits[0].number("distance"), 7000.0);
    }
}

// Without --trace the transcript is the same, less the trace's lines and words.
TEST_F(TraceTest, TheTraceOnlyAddsToTheTranscript) {
    ASSERT_EQ(run({"sim", "--level", "6", "--bot"}, "plain"), 0);
    const std::string plain = out.str();
    ASSERT_EQ(run({"sim", "--level", "6", "--bot", "--trace"}, "traced"), 0);
    std::istringstream traced(out.str());
    std::string kept, line;
    const std::vector<std::string> trace_kinds = {" waypoint ",     " route-end ", " end-point ",
                                                  " target-hit ",   " link ",      " analytics ",
                                                  " render-limit ", " checkpoint "};
    while (std::getline(traced, line)) {
        bool trace_line = false;
        for (const auto& k : trace_kinds) trace_line |= line.find(k) != std::string::npos;
        if (trace_line) continue;
        if (auto at = line.find(" greatest-distance="); at != std::string::npos) line.resize(at);
        kept += line + "\n";
    }
    EXPECT_EQ(kept, plain);
    EXPECT_NE(out.str(), plain);
}

// Every link a button opens gets a line, and a headless run opens none: the privacy policy
// from the ads question, a promotion banner's store page and the menu's rating button, then on
// the next launch the store page after five stars.
TEST_F(TraceTest, EveryLinkTheGameOpensIsTraced) {
    const fs::path first = dir / "first.script";
    std::ofstream(first) << "wait 2.1\n"
                            "expect-scene 1\n"
                            "wait 5.1\n"
                            "click OnClickPrivacyPolicy\n"
                            "click Continue\n"
                            "click FncBtnPress\n"
                            "click RateUs\n";
    ASSERT_EQ(run({"script", first.string(), "--trace"}, "data"), 0) << out.str() << err.str();
    auto links = of_kind(parse(out.str()), "link");
    ASSERT_EQ(links.size(), 3u) << out.str();
    EXPECT_EQ(links[0].words.at(0), "https://korvane.example/privacy");
    EXPECT_EQ(links[1].words.at(0).rfind("https://play.google.com/store/apps/details?id=com.", 0),
              0u)
        << links[1].words.at(0);
    EXPECT_NE(links[2].words.at(0).find("id=com.Korvane.Ondrivel"), std::string::npos)
        << links[2].words.at(0);
    for (const Line& l : links) EXPECT_EQ(l.words.size(), 1u) << "refused: " << l.t;

    const fs::path second = dir / "second.script";
    std::ofstream(second) << "expect-active starPanel\n"
                             "click Star5\n"
                             "wait 1.1\n";
    ASSERT_EQ(run({"script", second.string(), "--trace"}, "data"), 0) << out.str() << err.str();
    links = of_kind(parse(out.str()), "link");
    ASSERT_EQ(links.size(), 1u) << out.str();
    EXPECT_NEAR(links[0].t, 1.0, kSlack);  // a second after the fifth star
    EXPECT_NE(links[0].words.at(0).find("id=com.Korvane.Ondrivel"), std::string::npos);
    // Without --trace the same run says nothing of links.
    ASSERT_EQ(run({"prefs", "set", "review", "1"}, "data"), 0);
    ASSERT_EQ(run({"script", second.string()}, "data"), 0);
    EXPECT_EQ(out.str().find(" link "), std::string::npos) << out.str();
}

// An analytics event gets a line with its parameters in order, names and values as given,
// and still reaches the analytics of the run.
TEST_F(TraceTest, AnalyticsEventsAreTracedAndPassedOn) {
    HeadlessApp app;
    RuntimeOptions options;
    options.data_dir = dir / "data";
    options.assets = ONDRIVEL_ASSETS;
    options.echo_log = false;
    GameRuntime runtime(app, options);
    std::vector<std::string> written;
    {
        TraceLines trace(runtime.engine(), app,
                         [&](const std::string& kind, const std::string& details) {
                             written.push_back(kind + " " + details);
                         });
        auto& manager =
            runtime.engine().create_object("AdmobManager").add_component<AdmobManager>();
        manager.ThreeParamAnalyticsFunc("level_end", "level", "3", "result", "won \"3 stars\"",
                                        "level", "again");
    }
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0],
              "analytics \"level_end\" \"level\"=\"3\" \"result\"=\"won \\\"3 stars\\\"\" "
              "\"level\"=\"again\"");
    std::ifstream sink(dir / "data" / "logs" / "analytics.jsonl");
    const std::string logged((std::istreambuf_iterator<char>(sink)), {});
    EXPECT_NE(logged.find("\"event\":\"level_end\""), std::string::npos) << logged;
    // Gone, the trace puts the run's own analytics back.
    EXPECT_EQ(runtime.engine().service<Trace>(), nullptr);
    EXPECT_NE(runtime.engine().service<Analytics>(), nullptr);
}

}  // namespace
}  // namespace ondrivel
