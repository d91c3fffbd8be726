#include "desktop/play_command.h"

#include <time.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>

#include "desktop/desktop_session.h"
#include "desktop/start_bench.h"
#include "engine/settings_hub.h"
#include "platform/app.h"
#include "platform/engine.h"
#include "platform/settings.h"
#include "render/paint_ahead.h"
#include "render/png_file.h"

namespace ondrivel {

namespace {

constexpr int kBenchFrames = 600;
constexpr int kBenchWarmUp = 60;
// The scripted flight takes 15 s at 60 frames a second, whatever the frame rate.
constexpr int kFlightFrames = 900;
constexpr int kFlightWarmUp = 10;
constexpr int kScreenshotFrames = 60;

double thread_cpu_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Per-frame times of one part of the benchmark, in seconds.
struct BenchSamples {
    std::vector<double> frame, ours, submit, swap, main_thread_cpu;
};

void report_bench(const char* title, const BenchSamples& s, const DesktopSession& session,
                  std::ostream& out) {
    const auto& st = const_cast<DesktopSession&>(session).renderer().stats();
    const double frame = median(s.frame), slow = percentile(s.frame, 0.95);
    const double worst = s.frame.empty() ? 0.0 : *std::max_element(s.frame.begin(), s.frame.end());
    char line[200];
    out << title << ": " << s.frame.size() << " frames at "
        << static_cast<int>(session.drawable_size().x) << "x"
        << static_cast<int>(session.drawable_size().y) << "\n";
    std::snprintf(line, sizeof line,
                  "  frames per second   %7.1f median, %.1f at the 95th percentile "
                  "(frame %.2f ms, %.2f ms)\n",
                  frame > 0 ? 1.0 / frame : 0.0, slow > 0 ? 1.0 / slow : 0.0, frame * 1e3,
                  slow * 1e3);
    out << line;
    std::snprintf(line, sizeof line, "  worst frame         %7.2f ms\n", worst * 1e3);
    out << line;
    std::snprintf(line, sizeof line,
                  "  our code            %7.3f ms  (events, engine steps, frame plan, UI layout)\n",
                  median(s.ours) * 1e3);
    out << line;
    std::snprintf(line, sizeof line, "  GL calls issued     %7.3f ms  (mostly the driver)\n",
                  median(s.submit) * 1e3);
    out << line;
    std::snprintf(line, sizeof line,
                  "  swap                %7.3f ms  (rasterising and presenting)\n",
                  median(s.swap) * 1e3);
    out << line;
    std::snprintf(line, sizeof line,
                  "  main thread CPU     %7.3f ms  (ours and the driver's, this thread only)\n",
                  median(s.main_thread_cpu) * 1e3);
    out << line;
    std::snprintf(line, sizeof line,
                  "  last frame: %d cameras, %d draw calls, %lld triangles, %d UI batches\n",
                  st.cameras, st.draw_calls, st.triangles, st.ui_batches);
    out << line;
}

// Runs `frames` frames on the real clock after `warm_up` unmeasured ones; `before` (if set)
// is called with each measured frame's progress (0 to 1) before it runs.
BenchSamples bench_frames(Engine& engine, DesktopSession& session, int warm_up, int frames,
                          const std::function<void(double)>& before) {
    using clock = std::chrono::steady_clock;
    BenchSamples s;
    App& app = engine.app();
    auto last = clock::now();
    for (int i = 0; i < warm_up + frames && !app.quit_requested(); ++i) {
        if (before)
            before(i < warm_up ? 0.0 : static_cast<double>(i - warm_up) / std::max(1, frames - 1));
        const auto t0 = clock::now();
        const double cpu0 = thread_cpu_seconds();
        session.begin_frame();
        const auto t1 = clock::now();
        engine.frame(i == 0 ? 1.0 / 60.0 : std::chrono::duration<double>(t0 - last).count());
        const auto t2 = clock::now();
        session.present();
        const auto t3 = clock::now();
        const double cpu1 = thread_cpu_seconds();
        last = t0;
        if (i < warm_up) continue;
        const auto& st = session.renderer().stats();
        const double step = std::chrono::duration<double>(t2 - t1).count();
        const double events = std::chrono::duration<double>(t1 - t0).count();
        s.frame.push_back(std::chrono::duration<double>(t3 - t0).count());
        s.ours.push_back(events + (step - st.render_seconds) + st.plan_seconds +
                         session.ui_seconds());
        s.submit.push_back(st.render_seconds - st.plan_seconds - session.ui_seconds());
        s.swap.push_back(std::chrono::duration<double>(t3 - t2).count());
        s.main_thread_cpu.push_back(cpu1 - cpu0);
    }
    return s;
}

// The window and session a run asks for: a measurement (screenshot or benchmark) keeps the
// window it was given, a game takes the player's settings.
DesktopSession::Options session_options(const Engine& engine, const PlayOptions& o, bool measured,
                                        std::shared_ptr<DesktopSession::SdlVideo> video) {
    DesktopSession::Options so;
    so.video = std::move(video);
    so.window.width = o.width;
    so.window.height = o.height;
    so.window.fullscreen = o.fullscreen && !measured;
    so.window.vsync = !measured;
    so.window.resizable = !measured;
    // A timed start shows its first frame whatever has the focus.
    so.pause_on_focus_loss = !measured && !o.started_at_ns;
    if (!measured) so.screenshot_dir = o.screenshot_dir;
    so.player_graphics = !measured;
    // A measurement keeps its window; given a settings file it measures that quality.
    if (const Settings* settings = engine.service<Settings>(); settings && measured)
        so.player_quality = !settings->file().empty();
    if (const Settings* settings = engine.service<Settings>(); settings && !measured) {
        const PlayerSettings& p = settings->current();
        if (!o.size_given) {
            so.window.width = p.window_width;
            so.window.height = p.window_height;
        }
        so.window.fullscreen = o.fullscreen || p.fullscreen;
        so.window.vsync = p.vsync;
    }
    return so;
}

// Multisampling on a software rasteriser costs about two thirds of the frame rate: until
// the player picks a quality, such a machine starts at the one that holds 60 frames.
void start_software_gl_at_low(Engine& engine, DesktopSession& session) {
    auto* hub = engine.service<SettingsHub>();
    if (!hub || hub->quality_chosen()) return;
    const std::string driver = session.renderer().driver_description();
    if (is_software_driver(driver) && hub->current().quality != GraphicsQuality::Low) {
        PlayerSettings p = hub->current();
        p.quality = GraphicsQuality::Low;
        hub->adopt(p);
        engine.log().info("software OpenGL (" + driver +
                          "): graphics quality starts at low; Settings can raise it");
    }
}

// Fixed frames, so the same command gives the same picture; the last is written as a PNG.
int write_screenshot(Engine& engine, DesktopSession& session, const PlayOptions& o,
                     const BenchFlight& flight, std::ostream& out, std::ostream& err) {
    App& app = engine.app();
    const int frames = o.frames > 0 ? o.frames : kScreenshotFrames;
    for (int i = 1; i <= frames && !app.quit_requested(); ++i) {
        const bool placed = o.path_at >= 0.0 && flight && flight(engine, o.path_at);
        session.begin_frame();
        engine.frame(o.frame_time);
        if (i == frames) {
            if (o.path_at >= 0.0 && !placed) {
                err << "ondrivel play: this scene has no flight path for --path-at\n";
                return 2;
            }
            const Image shot = session.capture();
            std::string error;
            if (!write_png(shot, o.screenshot, error)) {
                err << "ondrivel play: " << error << '\n';
                return 1;
            }
            out << "ondrivel play: wrote " << o.screenshot.string() << " (" << shot.width << "x"
                << shot.height << ", frame " << frames << ")\n";
        }
        session.present();
    }
    return 0;
}

// The start as it stands, then along `flight` if the scene has one.
void run_bench(Engine& engine, DesktopSession& session, const PlayOptions& o,
               const BenchFlight& flight, std::ostream& out) {
    const int frames = o.frames > 0 ? o.frames : kBenchFrames;
    const BenchSamples parked = bench_frames(engine, session, kBenchWarmUp, frames, {});
    report_bench("ondrivel play --bench, the start", parked, session, out);
    if (flight && !engine.app().quit_requested() && flight(engine, 0.0)) {
        const BenchSamples flown =
            bench_frames(engine, session, kFlightWarmUp, frames * kFlightFrames / kBenchFrames,
                         [&](double progress) { flight(engine, progress); });
        report_bench("ondrivel play --bench, the flight path", flown, session, out);
    }
}

}  // namespace

int play_in_window(Engine& engine, const PlayOptions& o, std::ostream& out, std::ostream& err,
                   const BenchFlight& flight, std::shared_ptr<DesktopSession::SdlVideo> video) {
    const bool measured = o.bench || !o.screenshot.empty();
    const DesktopSession::Options so = session_options(engine, o, measured, std::move(video));
    if (!engine.has_scene(o.scene)) {
        err << "ondrivel play: there is no scene " << o.scene << '\n';
        return 2;
    }
    // The scene is built before the window opens, so that its pictures are painted while the
    // GL driver loads: that is most of opening a window, and it keeps one core busy at most.
    // Its builders see a game that draws, though a frame would draw nothing until the window.
    engine.set_renderer([] {});
    engine.load_scene_now(o.scene);
    PaintAhead pictures(unpainted_pictures(engine));
    std::string error;
    auto session = DesktopSession::open(engine, so, error);
    pictures.wait();
    if (!session) {
        err << "ondrivel play: " << error << '\n';
        return 1;
    }
    if (!measured) start_software_gl_at_low(engine, *session);
    if (!o.screenshot.empty()) return write_screenshot(engine, *session, o, flight, out, err);
    if (o.bench) {
        run_bench(engine, *session, o, flight, out);
        return 0;
    }

    // Real time until the player quits, or the given frames or seconds ran out.
    // A timed start that shows nothing within a minute gives up (and says so by not reporting).
    constexpr double kTimedStartLimit = 60.0;
    if (o.started_at_ns)
        session->run(o.seconds > 0.0 ? o.seconds : kTimedStartLimit, 1);
    else
        session->run(o.seconds, o.frames);
    if (o.started_at_ns && session->first_swap_ns())
        out << first_frame_line(static_cast<double>(session->first_swap_ns() - o.started_at_ns) *
                                1e-9);
    return 0;
}

}  // namespace ondrivel
