// Replays in a window (needs a display: run under xvfb-run): a flight recorded in a window at
// whatever frame rate the machine gives flies the same headless, the viewer flies a recording
// as headless does whatever its keys, and the ghost of a best run is drawn, see-through, where
// its path puts it.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "app/cli.h"
#include "desktop/game_window.h"
#include "desktop/play_command.h"
#include "engine/replay_store.h"
#include "engine/settings_hub.h"
#include "platform/settings.h"
#include "progress/PrefKeys.h"
#include "render/png_file.h"

namespace ondrivel {
namespace {

namespace fs = std::filesystem;

class ReplayWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!DesktopSession::display_available())
            GTEST_SKIP() << "no display (run under xvfb-run -a)";
        dir = test::make_temp_dir("ondrivel-replay-window");
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    int run(const std::string& args, const fs::path& output) {
        const std::string command = std::string("\"") + ONDRIVEL_BINARY + "\" " + args + " > \"" +
                                    output.string() + "\" 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    static std::string read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir;
};

TEST_F(ReplayWindowTest, AFlightRecordedInAWindowFliesTheSameHeadless) {
    // From the start scene, in a window at its own pace: the keys at real time, the frames
    // as long as the machine makes them.
    std::ofstream(dir / "fly.script")
        << "wait 2.1\nwait 5.1\nclick Continue\nclick Menu_To_Garage\nclick car_select_button\n"
           "wait 3.1\nclick Level1\nexpect-scene 2\nhold R 3\nwait 2.5\nhold Down 1\n"
           "hold Left 0.6\nwait 1.5\npress P\nwait-real 4\npress P\nhold Right 0.5\nwait 1\n";
    const fs::path replay = dir / "window.odr";
    ASSERT_EQ(run("--data-dir \"" + (dir / "data").string() + "\" script \"" +
                      (dir / "fly.script").string() +
                      "\" --window --real-time --size 640x360 --record \"" + replay.string() + "\"",
                  dir / "script.out"),
              0)
        << read(dir / "script.out");
    std::string why;
    const auto recorded = ReplayStore::read_file(replay, why);
    ASSERT_TRUE(recorded) << why;
    // A window's frames: not all of one length.
    std::set<double> lengths;
    for (const auto& f : recorded->frames) lengths.insert(f.seconds);
    EXPECT_GT(lengths.size(), 10u);
    EXPECT_EQ(recorded->header.flown_by, "script");
    // Flown again headless: the transcript the window's flight made, or exit 3 saying not.
    const int code = run("replay \"" + replay.string() + "\"", dir / "replay.out");
    const std::string out = read(dir / "replay.out");
    EXPECT_EQ(code, 1) << out;  // an unfinished flight, as it was
    EXPECT_EQ(out.find("flew otherwise"), std::string::npos) << out;
    EXPECT_NE(out.find(" state alt="), std::string::npos) << out;
}

// The viewer's keys reach the viewer, never the flight: paused, resumed and at x4 it prints the
// transcript the headless replay prints, and Escape at the end closes it with the same verdict
// (a key that reached the flight would pause the game or bank the aeroplane).
TEST_F(ReplayWindowTest, TheViewerFliesTheRecordingAsHeadlessWhateverItsKeys) {
    const fs::path replay = dir / "short.odr";
    std::ostringstream out, err;
    // Four seconds of the throttle open, then the end of the time asked for (exit 1).
    ASSERT_EQ(run_cli({"ondrivel", "--data-dir", (dir / "sim").string(), "sim", "--level", "1",
                       "--seconds", "4", "--record", replay.string()},
                      out, err),
              1)
        << err.str();
    std::ostringstream headless, herr;
    const int headless_code = run_cli({"ondrivel", "replay", replay.string()}, headless, herr);
    ASSERT_NE(headless.str().find(" state alt="), std::string::npos) << headless.str();

    // Presses keys as the transcript goes: once the window flies (the lines at 0.00 come
    // before it opens) x4 and a pause, let go a third of a second later from another thread,
    // and Escape once the end is printed.
    struct Keys : std::streambuf {
        std::string seen;
        std::string expected;
        std::size_t line_start = 0;
        bool flying = false, closed = false;
        std::thread resume;
        static void press(SDL_Scancode code) {
            for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
                SDL_Event e{};
                e.type = type;
                e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
                e.key.keysym.scancode = code;
                SDL_PushEvent(&e);
            }
        }
        int overflow(int c) override {
            if (c == EOF) return 0;
            seen.push_back(static_cast<char>(c));
            if (c != '\n') return c;
            const bool at_start = seen.compare(line_start, 7, "t=0.00 ") == 0;
            line_start = seen.size();
            if (!flying && !at_start) {
                flying = true;
                press(SDL_SCANCODE_4);
                press(SDL_SCANCODE_P);
                resume = std::thread([] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    press(SDL_SCANCODE_P);
                });
            }
            if (!closed && seen == expected) {
                press(SDL_SCANCODE_ESCAPE);
                closed = true;
            } else if (expected.compare(0, seen.size(), seen) != 0) {
                // Gone otherwise: close the window rather than wait on an end that won't come.
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
            }
            return c;
        }
    } keys;
    keys.expected = headless.str();
    std::ostream shown(&keys);
    std::ostringstream werr;
    const int code = run_cli({"ondrivel", "--data-dir", (dir / "viewer").string(), "replay",
                              replay.string(), "--window"},
                             shown, werr);
    if (keys.resume.joinable()) keys.resume.join();
    EXPECT_TRUE(keys.closed) << "the end was printed";
    EXPECT_EQ(keys.seen, headless.str());
    EXPECT_EQ(code, headless_code) << werr.str();
}

// Where the ghost is, it tints what lies behind it: a picture with it and one without differ
// there and nowhere else.
TEST_F(ReplayWindowTest, TheGhostOfTheBestRunIsDrawnSeeThroughWhereItsPathGoes) {
    // Level 1's spawn is (0, 2, -400), facing +Z: the ghost hangs ahead of the player's
    // aeroplane, a little right and up, for the first seconds of the flight.
    Replay best;
    best.header.level = 1;
    best.header.plane = 0;
    best.header.game_version = "test";
    best.result.outcome = ReplayResult::Outcome::Won;
    best.result.completed_at = 90.0;
    best.frames.push_back({1.0 / 60.0, {}});
    for (int i = 0; i <= 50; ++i)
        best.path.push_back({0.1f * static_cast<float>(i), Vec3(4.0f, 5.0f, -385.0f),
                             Quat(1.0f, 0.0f, 0.0f, 0.0f)});
    std::string why;
    ASSERT_TRUE(ReplayStore::write_file(dir / "data" / "replays" / "level01-best.odr",
                                        write_replay(best), why))
        << why;

    auto shoot = [&](bool ghost) -> std::optional<Image> {
        const fs::path file = dir / (ghost ? "ghost.png" : "alone.png");
        DesktopApp app;
        GameRuntime runtime(app, test::game_options(dir));
        runtime.prefs().set_int(prefkeys::PolicyCheck, 1);
        runtime.prefs().set_int(prefkeys::CurrentLevel, 1);
        runtime.prefs().set_int(prefkeys::PlayerNo, 0);
        PlayerSettings s = runtime.settings().current();
        s.ghost = ghost;
        std::string unused;
        runtime.settings().change(s, unused);
        PlayOptions o;
        o.scene = 2;
        o.screenshot = file;
        o.frames = 20;
        std::ostringstream out, err;
        EXPECT_EQ(play_in_window(runtime.engine(), o, out, err), 0) << err.str();
        EXPECT_EQ(runtime.engine().find("Ghost") != nullptr, ghost) << "the ghost as set";
        std::string error;
        auto img = read_png(file, error);
        EXPECT_TRUE(img) << error;
        if (const char* keep = std::getenv("ONDRIVEL_KEEP_SHOTS"))
            fs::copy_file(file, fs::path(keep) / file.filename(),
                          fs::copy_options::overwrite_existing);
        return img;
    };
    const auto with = shoot(true), without = shoot(false);
    ASSERT_TRUE(with && without);
    ASSERT_EQ(with->width, without->width);
    ASSERT_EQ(with->height, without->height);
    // Pixels that changed, and where.
    int changed = 0, changed_left = 0;
    float most = 0.0f;
    for (int y = 0; y < with->height; ++y)
        for (int x = 0; x < with->width; ++x) {
            const float d = glm::length(Vec3(with->pixel(x, y) - without->pixel(x, y)));
            if (d < 0.04f) continue;
            ++changed;
            most = std::max(most, d);
            if (x < with->width * 0.45f) ++changed_left;
        }
    EXPECT_GT(changed, 400) << "the ghost shows";
    EXPECT_LT(changed, with->width * with->height / 6) << "and only where it is";
    EXPECT_LT(changed_left, changed / 10) << "ahead and to the right of the player";
    // See-through: nothing it covers changes wholly, as an opaque aeroplane would change it.
    EXPECT_LT(most, 0.9f);
}

}  // namespace
}  // namespace ondrivel
