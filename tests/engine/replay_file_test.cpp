/*
 * Checks that a recorded flight survives being written as text and read back, and that text which
 * is damaged or belongs to another format or flight version is refused with a reason. Most cases
 * start from one shared sample: it goes through write_replay, sometimes has its text altered, and
 * then goes to read_replay, which returns either a replay or nothing plus a filled-in
 * ReplayProblem. Several cases search for exact pieces of the written text, so a change to the
 * sample or to the format has to be carried into them. The rest cover the ghost's pose between
 * samples, the rounding of shown times, and a digest that ties the flight version to the golden
 * transcripts.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/replay_file.h"

namespace ondrivel {
namespace {

using Kind = ReplayEvent::Kind;

// The defaults let a test name just the values its kind needs. A touch phase or a click's name has
// no parameter here and is set on the returned event afterwards.
ReplayEvent ev(Kind kind, bool on = false, int index = 0, float x = 0.0f, float y = 0.0f) {
    return ReplayEvent::of(kind, on, index, x, y);
}

// A flight with one of every kind of record, odd values where they can go wrong.
Replay sample() {
    // RefusesWhatItCannotFly edits this flight's text by searching for "level 7", "hud 0.85",
    // "frames 8", " k-79 " and "*2", so those values and the layout of the frames below cannot
    // change without changing that test too.
    Replay r;
    ReplayHeader& h = r.header;
    h.game_version = "0.1.0";
    h.level = 7;
    h.plane = 3;
    h.flown_by = "play";
    h.time = 12.345678901234567;
    // A third has no finite binary or short decimal form, so a writer that rounds to fewer digits
    // than a double needs would fail the exact comparison of headers.
    h.real_time = 13.0 / 3.0;
    h.frame_count = 744;
    h.physics_accumulator = 0.013333333333333345;
    h.clock_held = true;
    h.screen_width = 1920;
    h.screen_height = 1080;
    h.hud_scale = 0.85f;
    h.dead_zone = 0.153f;
    h.stick_sensitivity = 1.37f;
    h.invert_pitch = true;
    bind_key(h.bindings, Action::ThrottleUp, 0, Key::Space);  // the brake takes R
    h.help_on_first_flight = true;
    h.held_keys = {Key::Return, Key::Left};
    h.held_pad = {{PadButton::A, 2}};
    h.pad_axes = {0.25f, -1.0f, 0.0f, 0.5f, 0.0f, 1.0f};
    h.controls = {0.1f, -0.2f, 1.0f, 1.0f};
    h.input_taken = true;
    h.prefs = {"ondrivel-prefs 1", "i\tPlayer No\t3", "end\t1\t0badc0de"};
    r.result.outcome = ReplayResult::Outcome::Won;
    r.result.completed_at = 98.76543210987;
    r.result.stars = 2;
    r.result.coins = 400;
    // The quotes, the backslash and above all the newline have to be escaped, since the format is
    // read line by line and a bare newline would split this text in two.
    r.result.cause = "say \"why\"\\ here\n";
    r.result.transcript_lines = 120;
    // The top bit is set, so the value does not fit a signed 64-bit integer and has to be written
    // and read as unsigned.
    r.result.transcript_digest = 0xfedcba9876543210ull;

    ReplayFrame first{1.0 / 60.0, {ev(Kind::Key, true, 79), ev(Kind::PilotTakes)}};
    ReplayEvent touch = ev(Kind::Touch, false, 1, 640.5f, 33.25f);
    touch.phase = TouchPhase::Moved;
    // Copied after touch has its index, position and phase, so the two events differ in phase
    // alone and a reader that mixes up phases is caught.
    ReplayEvent cancel = touch;
    cancel.phase = TouchPhase::Canceled;
    ReplayEvent click = ev(Kind::Click);
    click.name = "Pause \"Resume\"";
    r.frames.push_back(first);
    // Two frames with no events and the same length as the one before are what the writer folds
    // into a single "*2" line.
    r.frames.push_back({1.0 / 60.0, {}});
    r.frames.push_back({1.0 / 60.0, {}});
    r.frames.push_back({0.016712345, {ev(Kind::Key, false, 79), touch, cancel}});
    r.frames.push_back(
        {0.1234567890123, {ev(Kind::PadButton, true, 4), ev(Kind::PadAxis, 0, 2, -0.3333333f)}});
    r.frames.push_back(
        {0.1234567890123, {ev(Kind::PadReleased), ev(Kind::Control, false, 2, 1.0f)}});
    // A frame of zero length is legal and still carries its events.
    r.frames.push_back({0.0, {ev(Kind::PilotWrite, false, 0, 0.00081272063f), click}});
    // Pause on and pause off fall in the same frame, so the order of events within a frame has to
    // survive as well as their values.
    r.frames.push_back({0.02,
                        {ev(Kind::AppPaused, true), ev(Kind::AppPaused, false),
                         ev(Kind::ClockHeld, true), ev(Kind::InputTaken, false),
                         ev(Kind::LoadingAdvert, true), ev(Kind::Screen, false, 0, 800, 600)}});
    // The second rotation is normalized because its raw squares add up to 0.95, not 1, and the dot
    // product used to compare rotations means something for unit quaternions alone.
    r.path = {{0.0f, Vec3(1.5f, 2.0f, -400.0f), Quat(1, 0, 0, 0)},
              {0.1f, Vec3(2.5f, 2.0f, -390.0f), glm::normalize(Quat(0.9f, 0.1f, 0.2f, -0.3f))}};
    return r;
}

TEST(ReplayFile, ReadsBackWhatItWrote) {
    const Replay r = sample();
    const std::string text = write_replay(r);
    ReplayProblem problem;
    const auto back = read_replay(text, problem);
    // Stops the test here on a refusal, since the lines below dereference the result.
    ASSERT_TRUE(back) << problem.message;
    EXPECT_EQ(back->header, r.header);
    EXPECT_EQ(back->frames, r.frames);
    EXPECT_EQ(back->result, r.result);
    // The ghost's path keeps a tenth of a unit and a thousandth of the rotation.
    ASSERT_EQ(back->path.size(), r.path.size());
    for (std::size_t i = 0; i < r.path.size(); ++i) {
        EXPECT_NEAR(glm::length(back->path[i].position - r.path[i].position), 0.0f, 0.1f);
        // A quaternion and its negation are the same rotation, so the sign of the dot product is
        // dropped and a result near 1 means the two agree.
        EXPECT_NEAR(std::abs(glm::dot(back->path[i].rotation, r.path[i].rotation)), 1.0f, 1e-3f);
    }
    // And it writes the same again: nothing is lost on the way round.
    EXPECT_EQ(write_replay(*back), text);
}

TEST(ReplayFile, QuietFramesAreOneLine) {
    Replay r = sample();
    // Frame 0 has to state its length, so frames 1 to 1799 make a run of 1799, frame 1800 has a
    // line for its key, and frames 1801 to 3599 make another run of 1799. The key's line carries
    // no length because it has not changed.
    r.frames.assign(3600, ReplayFrame{1.0 / 60.0, {}});
    r.frames[1800].events.push_back(ev(Kind::Key, true, 44));
    const std::string text = write_replay(r);
    EXPECT_NE(text.find("\n*1799\nk+44\n*1799\n"), std::string::npos);
    ReplayProblem problem;
    const auto back = read_replay(text, problem);
    ASSERT_TRUE(back) << problem.message;
    EXPECT_EQ(back->frames, r.frames);
}

TEST(ReplayFile, FrameLengthsOfASteadyClockComeBackBitForBit) {
    // What a window's loop hands the engine: nanoseconds of a steady clock as seconds.
    Replay r = sample();
    r.frames.clear();
    // The lengths run from a single nanosecond to nearly a tenth of a second, so very small values
    // and long digit strings are both tried. EXPECT_EQ on the doubles allows no rounding at all.
    for (long long ns : {16'666'667LL, 16'712'345LL, 33'000'001LL, 1LL, 99'999'999LL}) {
        const double s = std::chrono::duration<double>(std::chrono::nanoseconds(ns)).count();
        r.frames.push_back({s, {ev(Kind::Key, true, 44)}});
    }
    ReplayProblem problem;
    const auto back = read_replay(write_replay(r), problem);
    ASSERT_TRUE(back) << problem.message;
    for (std::size_t i = 0; i < r.frames.size(); ++i)
        EXPECT_EQ(back->frames[i].seconds, r.frames[i].seconds) << i;
}

TEST(ReplayFile, RefusesWhatItCannotFly) {
    const std::string good = write_replay(sample());
    // Swaps the first match and leaves the digest as it was. If the text searched for is not
    // there, find gives npos and replace throws, so an edit that has stopped matching fails the
    // test instead of passing unnoticed.
    auto edited = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    // With the digest set right again, so the line itself is what is refused.
    auto resealed = [](std::string t) {
        // The digest covers what stands before the last "end " line, so that line is cut off, the
        // rest is digested again and a new end line is added. Searching from the back skips an
        // earlier "end " that might stand in the body.
        t.erase(t.rfind("end "));
        char end[32];
        std::snprintf(end, sizeof end, "end %016llx\n",
                      static_cast<unsigned long long>(replay_digest(t)));
        return t + end;
    };
    // One refusal: text is what gets read, kind and says are what must come back. says is matched
    // as a fragment of the message, so the wording around it is free to change.
    struct Case {
        const char* what;
        std::string text;
        ReplayProblem::Kind kind;
        const char* says;
    };
    // The rows also fix an order of checks: the newer format leaves a stale digest behind, yet
    // OtherFormat is expected, so the format line has to be judged before the digest. For the run
    // past the end, the sample has 8 frames and the run follows the first, so "*9" would need 10.
    const Case cases[] = {
        {"empty", "", ReplayProblem::Kind::Damaged, "empty"},
        {"not ours", "P3\n1 1\n255\n", ReplayProblem::Kind::Damaged, "not a replay"},
        {"cut short", good.substr(0, good.size() / 2), ReplayProblem::Kind::Damaged, "whole line"},
        {"no end line", good.substr(0, good.rfind("end ")), ReplayProblem::Kind::Damaged,
         "no end line"},
        {"a byte changed", edited("level 7", "level 8"), ReplayProblem::Kind::Damaged, "digest"},
        {"a newer format", edited("ondrivel-replay 1", "ondrivel-replay 2"),
         ReplayProblem::Kind::OtherFormat, "format 2"},
        {"another flight",
         resealed(edited("flight " + std::to_string(kFlightVersion) + "\n", "flight 99\n")),
         ReplayProblem::Kind::OtherFlight, "flight version 99"},
        {"a level out of range", resealed(edited("level 7", "level 21")),
         ReplayProblem::Kind::Damaged, "\"level\" does not read"},
        {"a record it does not know", resealed(edited(" k-79 ", " q-79 ")),
         ReplayProblem::Kind::Damaged, "not a frame's record"},
        {"a key out of range", resealed(edited(" k-79 ", " k-9999 ")), ReplayProblem::Kind::Damaged,
         "not a frame's record"},
        {"fewer frames than it says", resealed(edited("frames 8", "frames 80")),
         ReplayProblem::Kind::Damaged, "fewer frames"},
        {"a run past the end", resealed(edited("\n*2\n", "\n*9\n")), ReplayProblem::Kind::Damaged,
         "run of frames"},
        {"a line missing", resealed(edited("hud 0.85\n", "")), ReplayProblem::Kind::Damaged,
         "no \"hud\" line"},
        {"a line twice", resealed(edited("hud 0.85\n", "hud 0.85\nhud 0.85\n")),
         ReplayProblem::Kind::Damaged, "twice"},
        {"more frames than any flight", resealed(edited("frames 8", "frames 99999999999")),
         ReplayProblem::Kind::Damaged, "more frames than a replay holds"},
    };
    for (const Case& c : cases) {
        // A fresh problem for each row, so a kind or message left by the row before cannot satisfy
        // this one.
        ReplayProblem problem;
        EXPECT_FALSE(read_replay(c.text, problem)) << c.what;
        EXPECT_EQ(problem.kind, c.kind) << c.what << ": " << problem.message;
        EXPECT_NE(problem.message.find(c.says), std::string::npos)
            << c.what << ": " << problem.message;
    }
}

TEST(ReplayFile, TheHeaderAloneReadsWithoutTheFrames) {
    const std::string text = write_replay(sample());
    // The + 1 keeps the newline that ends the header's last line. The frame count is then put
    // back, with no frames after it.
    const std::string head = text.substr(0, text.find("\nframes ") + 1) + "frames 8\n";
    ReplayProblem problem;
    const auto r = read_replay_header(head, problem);
    ASSERT_TRUE(r) << problem.message;
    EXPECT_EQ(r->header.level, 7);
    // The result is read along with the header, so it has to be written ahead of the frames.
    EXPECT_DOUBLE_EQ(r->result.completed_at, 98.76543210987);
    EXPECT_TRUE(r->frames.empty());
    EXPECT_FALSE(read_replay(head, problem));  // as a whole file it is cut short
}

TEST(ReplayFile, TheGhostFliesSmoothlyThroughItsSamples) {
    std::vector<PoseSample> path;
    for (int i = 0; i <= 10; ++i) {
        const float t = 0.1f * static_cast<float>(i);
        // A steady turn: a circle of radius 100 at 1 radian a second.
        path.push_back({t, Vec3(100.0f * std::sin(t), 50.0f, 100.0f * std::cos(t)),
                        glm::angleAxis(t, Vec3(0, 1, 0))});
    }
    // The time asked for below, 0.55, lies midway between samples 5 and 6, where a straight line
    // strays furthest from the circle: 100 * (1 - cos 0.05) is about 0.125.
    Vec3 p;
    Quat q;
    ASSERT_TRUE(pose_at(path, 0.55f, p, q));
    // Between samples it keeps to the circle far better than a straight line would (0.125).
    EXPECT_NEAR(glm::length(Vec3(p.x, 0.0f, p.z)), 100.0f, 0.01f);
    // The turn is 1 radian a second about one axis, so the angle equals the time.
    EXPECT_NEAR(glm::angle(q), 0.55f, 1e-4f);
    ASSERT_TRUE(pose_at(path, 0.3f, p, q));  // on a sample, the sample
    EXPECT_NEAR(glm::length(p - path[3].position), 0.0f, 1e-4f);
    ASSERT_TRUE(pose_at(path, 5.0f, p, q));  // past the end it stays at the last sample
    EXPECT_EQ(p, path.back().position);
    ASSERT_TRUE(pose_at(path, -1.0f, p, q));
    EXPECT_EQ(p, path.front().position);
    // An empty path has no pose to give, which is reported by the return value.
    EXPECT_FALSE(pose_at({}, 1.0f, p, q));
}

// The golden transcripts are the test pilot's flights: when a change makes them fly otherwise,
// recorded inputs fly otherwise too, and the flight version must move with them. Only the
// transcript's own lines count: the log's lines among them ("ondrivel: ...") say nothing of
// the flight.
TEST(ReplayFile, TheFlightVersionMovesWithTheGoldenTranscripts) {
    // These two constants belong together: the digest is that of the golden flights as they fly
    // under this version.
    constexpr int kVersion = 2;
    constexpr std::uint64_t kGoldenDigest = 0xbcdf28d0f6b2d49full;
    // One digest is carried through the 20 files by passing the last value back in, so the order
    // of the levels and of their lines is part of the result. getline strips the newline, which is
    // why it is added again below.
    std::uint64_t digest = replay_digest("");
    for (int level = 1; level <= 20; ++level) {
        const auto file = std::filesystem::path(ONDRIVEL_ASSETS) / ".." / "tests" / "golden" /
                          ("level" + std::to_string(level) + ".txt");
        // Opened as binary so that the bytes digested do not depend on the platform's newline
        // handling.
        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << file;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("t=", 0) == 0) digest = replay_digest(line + '\n', digest);
    }
    char now[32];
    std::snprintf(now, sizeof now, "0x%016llx", static_cast<unsigned long long>(digest));
    EXPECT_EQ(digest, kGoldenDigest)
        << "tests/golden changed, so the same inputs fly another flight: raise kFlightVersion in "
           "src/engine/replay_file.h to "
        << kFlightVersion + 1 << " and set kVersion and kGoldenDigest here to it and " << now;
    // The other half of the pair: a version raised on its own fails here, even when the
    // transcripts have not changed.
    EXPECT_EQ(kFlightVersion, kVersion) << "the flight version moved: set kGoldenDigest to " << now;
}

TEST(ReplayFile, BestTimesCompareByWhatIsShown) {
    EXPECT_EQ(flight_time_hundredths(120.98333333), 12098);
    // Shows rounding rather than cutting off: 120.984 and 120.976 both become 12098, while 120.974
    // becomes 12097.
    EXPECT_EQ(flight_time_hundredths(120.984), flight_time_hundredths(120.976));
    EXPECT_LT(flight_time_hundredths(120.974), flight_time_hundredths(120.976));
}

}  // namespace
}  // namespace ondrivel
