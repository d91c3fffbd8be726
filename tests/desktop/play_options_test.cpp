/*
 * Checks how the play command's options are parsed and how the helpers of its start benchmark
 * behave. The option tests feed argument lists to one parser, which answers either with options or
 * with an empty optional and an error text that names the trouble. The benchmark test covers the
 * argument lists derived from the caller's own command line, and the report of the first frame
 * written out and read back. The last test sets the start clock's environment variable and removes
 * it again, so nothing is left for later tests in the same process.
 */
#include "desktop/play_command.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "desktop/start_bench.h"

namespace ondrivel {
namespace {

TEST(PlayOptionsTest, ParsesWhatItOffersAndNamesWhatIsWrong) {
    std::string error;
    auto o = parse_play_options({"--screenshot", "out.png", "--frames", "12", "--size", "640x360"},
                                error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->screenshot, "out.png");
    EXPECT_EQ(o->frames, 12);
    EXPECT_EQ(o->width, 640);
    EXPECT_EQ(o->height, 360);
    EXPECT_FALSE(o->bench);

    // No arguments at all is valid. A frame count of 0 can then only mean that none was given, as
    // an explicit --frames 0 is refused further down.
    o = parse_play_options({}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->width, 1280);
    EXPECT_EQ(o->height, 720);
    EXPECT_EQ(o->frames, 0);

    o = parse_play_options({"--scene", "2", "--fullscreen"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->scene, 2);
    EXPECT_TRUE(o->fullscreen);

    o = parse_play_options({"--bench", "--seconds", "2.5"}, error);
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->bench);
    EXPECT_DOUBLE_EQ(o->seconds, 2.5);
    EXPECT_EQ(o->scene, 2);  // a benchmark measures the flight
    // A scene that was asked for wins over the benchmark's own choice even when it comes first, so
    // --bench must not overwrite a value already read.
    o = parse_play_options({"--scene", "1", "--bench"}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->scene, 1);
    o = parse_play_options({"--screenshot", "a.png"}, error);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->scene, 0);
    EXPECT_EQ(o->level, 0);
    // A negative position stands for "not asked for".
    EXPECT_LT(o->path_at, 0.0);
    // A point of the benchmark's flight is in the gameplay scene.
    o = parse_play_options({"--screenshot", "a.png", "--path-at", "0.5", "--level", "11"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_DOUBLE_EQ(o->path_at, 0.5);
    EXPECT_EQ(o->level, 11);
    EXPECT_EQ(o->scene, 2);
    // A level is flown: in the gameplay scene unless another is asked for.
    o = parse_play_options({"--headless", "--level", "7"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->level, 7);
    EXPECT_EQ(o->scene, 2);
    o = parse_play_options({"--level", "7", "--scene", "1"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->scene, 1);

    // Each row pairs arguments that must be refused with a fragment the error must contain, so the
    // wording may change but the option named may not. 12x shows that a number must fill the whole
    // value. nan needs its own row because every ordering comparison with it is false: a check for
    // "below 0 or above 1" would let it through.
    const struct {
        std::vector<std::string> args;
        const char* mentions;
    } bad[] = {
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "12x"}, "--frames"},
        {{"--seconds", "-1"}, "--seconds"},
        {{"--size", "640"}, "--size"},
        {{"--size", "10x10"}, "--size"},
        {{"--size", "640x99999"}, "--size"},
        {{"--screenshot", ""}, "--screenshot"},
        {{"--bench", "--screenshot", "a.png"}, "do not go together"},
        {{"--headless", "--bench"}, "--headless"},
        {{"--wobble"}, "unknown option '--wobble'"},
        {{"--scene", "-1"}, "--scene"},
        {{"--scene", "two"}, "--scene"},
        {{"--showcase"}, "unknown option '--showcase'"},
        {{"--level", "0"}, "--level"},
        {{"--level"}, "--level needs a value"},
        {{"--path-at", "0.5"}, "places a --screenshot"},
        {{"--screenshot", "a.png", "--path-at", "1.5"}, "--path-at"},
        {{"--screenshot", "a.png", "--path-at", "nan"}, "--path-at"},
        {{"--bench-start", "--bench"}, "--bench-start"},
        {{"--bench-start", "--screenshot", "a.png"}, "--bench-start"},
        {{"--bench-start", "--headless"}, "--bench-start"},
    };
    for (const auto& c : bad) {
        // Cleared for each row, or a message left by the row before could satisfy the search.
        error.clear();
        EXPECT_FALSE(parse_play_options(c.args, error)) << c.args.front();
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    }
    // adtest opens its panel at once: what only play does is not offered there, rather than
    // taken and left undone.
    const std::vector<std::vector<std::string>> only_play = {
        {"--scene", "1"},
        {"--headless"},
        {"--bench-start"},
        {"--level", "3"},
        {"--path-at", "0.5", "--screenshot", "x.png"}};
    // Each list is parsed twice: the first call shows that play accepts it, so the refusal in the
    // second is due to the third argument alone. The option under test must stand first in its
    // row, because the expected message is built from the front of the list.
    for (const auto& args : only_play) {
        error.clear();
        const std::string& option = args.front();
        EXPECT_TRUE(parse_play_options(args, error)) << error;
        EXPECT_FALSE(parse_play_options(args, error, true)) << option;
        EXPECT_NE(error.find("unknown option '" + option), std::string::npos) << error;
    }
}

TEST(PlayOptionsTest, StartBenchmarkRunsTheSameCommandAndReadsBackItsLine) {
    std::string error;
    auto o = parse_play_options({"--bench-start", "--scene", "2"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->bench_start);
    EXPECT_EQ(o->scene, 2);
    // The environment reader tested below refuses 0 as a clock value, so 0 is free to mean that no
    // start time is known.
    EXPECT_EQ(o->started_at_ns, 0);
    o = parse_play_options({"--scene", "1"}, error);
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->bench_start);

    // Each run is the same command line, less the option that asked for the runs.
    EXPECT_EQ(
        measured_run_argv({"ondrivel", "--data-dir", "d", "play", "--bench-start", "--scene", "2"}),
        (std::vector<std::string>{"ondrivel", "--data-dir", "d", "play", "--scene", "2"}));
    // The bare window it is weighed against opens at the same size, whichever way it was given.
    using Args = std::vector<std::string>;
    EXPECT_EQ(bare_window_argv("bare", {"ondrivel", "play", "--size", "1920x1080", "--scene", "2"}),
              (Args{"bare", "--size", "1920x1080"}));
    EXPECT_EQ(bare_window_argv("bare", {"ondrivel", "play", "--level", "3", "--size=800x600"}),
              (Args{"bare", "--size", "800x600"}));
    EXPECT_EQ(bare_window_argv("bare", {"ondrivel", "play", "--scene", "2"}), Args{"bare"});
    // With --size last there is no value to carry over, so the result is the same as when no size
    // was given.
    EXPECT_EQ(bare_window_argv("bare", {"ondrivel", "play", "--size"}), Args{"bare"});

    // The run's line is found among whatever else it printed.
    const auto s = parse_first_frame_line("ondrivel: audio: no sound\n" + first_frame_line(0.2875) +
                                          "ondrivel: bye\n");
    ASSERT_TRUE(s);
    // The tolerance demands that the printed line keep the digits: 0.2875 rounded to three
    // decimals would be off by 0.0005 and fail.
    EXPECT_NEAR(*s, 0.2875, 1e-9);
    EXPECT_FALSE(parse_first_frame_line("ondrivel play: no display, so the game runs headless\n"));
    // This speaks of a first frame but holds no number, so it must yield nothing rather than a
    // time of 0.
    EXPECT_FALSE(parse_first_frame_line("ondrivel play: first frame shown soon\n"));
}

TEST(PlayOptionsTest, StartClockComesOnlyFromAWellFormedVariable) {
    // 123456789012 is beyond 32 bits (about 4.29 billion), so a reader that went through a 32-bit
    // integer would fail the first row.
    const struct {
        const char* value;
        std::optional<std::int64_t> read;
    } cases[] = {
        {"123456789012", 123456789012}, {"", std::nullopt},  {"12ab", std::nullopt},
        {"-5", std::nullopt},           {"0", std::nullopt},
    };
    for (const auto& c : cases) {
        // The final 1 lets setenv replace an existing value; without it every later row would
        // still see the first one.
        setenv(kStartClockVariable, c.value, 1);
        EXPECT_EQ(start_clock_from_environment(), c.read) << c.value;
    }
    unsetenv(kStartClockVariable);
    EXPECT_FALSE(start_clock_from_environment());
    // The clock runs forwards.
    const std::int64_t a = monotonic_ns();
    // Equality is allowed, since two reads can fall on the same tick.
    EXPECT_GE(monotonic_ns(), a);
    EXPECT_GT(a, 0);
}

}  // namespace
}  // namespace ondrivel
