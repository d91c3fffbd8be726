/*
 * Runs a short engine demo without a display, in which three aeroplanes circle while a status line
 * is printed every game second. demo_command() checks its options, builds the engine, registers
 * the scene, loads it and runs frames. build_demo_scene() wires a template carrying Orbit and a
 * reporter object. The reporter makes the copies in start(), prints through a repeating call and
 * asks the app to quit when its time is up.
 */
#include "app/demo_scene.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <ostream>

#include "app/cli.h"
#include "engine/headless_app.h"
#include "engine/headless_runner.h"
#include "engine/parse_number.h"
#include "engine/pref_store.h"

namespace ondrivel {

namespace {

class Orbit : public Behaviour<Orbit> {
  public:
    Orbit() : Behaviour(kUpdate) {}
    float radius = 100.0f;
    float degrees_per_second = 30.0f;
    float phase = 0.0f;

    void update() override {
        phase += degrees_per_second * static_cast<float>(time().delta_time());
        const float r = glm::radians(phase);
        transform().set_position(Vec3(radius * std::sin(r), 120.0f, radius * std::cos(r)));
        // The yaw follows the circle's tangent: at phase 0 the plane is at (0, 120, 100) moving
        // towards +x, hence 90 degrees. The constant -20 banks it into a steady roll.
        transform().set_euler_angles(Vec3(0.0f, phase + 90.0f, -20.0f));
    }
};

class DemoReporter : public Behaviour<DemoReporter> {
  public:
    std::ostream* out = nullptr;
    double seconds = 5.0;
    Template aeroplane;

    void awake() override {
        invoke_repeating("Report", 1.0, 1.0, [this] { report(); });
    }

    void start() override {
        for (int i = 0; i < 3; ++i) {
            auto& copy = engine().instantiate(*aeroplane, Vec3(0), Quat(1, 0, 0, 0));
            // Phases 0, 120 and 240 space the three evenly round the circle.
            copy.get_component<Orbit>()->phase = 120.0f * static_cast<float>(i);
        }
        start_routine(finish());
    }

    void report() {
        char line[160];
        const auto planes = engine().find_all_with_tag("plane");
        const Vec3 p = planes.empty() ? Vec3(0) : planes.front()->transform().position();
        std::snprintf(line, sizeof line, "t=%.2f demo planes=%zu lead=(%.0f, %.0f, %.0f)\n",
                      time().time(), planes.size(), p.x, p.y, p.z);
        *out << line << std::flush;
    }

    Routine finish() {
        co_await WaitSeconds{seconds};
        // Lets the current frame run to its end before the app is told to quit.
        co_await WaitEndOfFrame{};
        app().quit();
    }
};

}  // namespace

void build_demo_scene(Engine& engine, std::ostream& out) {
    auto plane = engine.create_template("DemoPlane");
    plane->set_tag("plane");
    plane->add_component<Orbit>();
    auto& tower = engine.create_object("Tower");
    auto& reporter = tower.add_component<DemoReporter>();
    // Setting these after the component is added is early enough, because awake() only schedules;
    // start() and report() are what use them.
    reporter.out = &out;
    reporter.aeroplane = plane;
}

int demo_command(const CommandLine& cl, std::ostream& out, std::ostream& err) {
    double seconds = 5.0;
    for (std::size_t i = 0; i < cl.args.size(); ++i) {
        const std::string& a = cl.args[i];
        if (a == "--seconds" && i + 1 < cl.args.size()) {
            if (!parse_number(cl.args[++i], seconds) || seconds <= 0 || seconds > 3600) {
                err << "ondrivel play: --seconds wants a number of seconds from 0 to 3600\n";
                return 2;
            }
        } else {
            err << "ondrivel play: unknown option '" << a << "'\n";
            return 2;
        }
    }
    // The game needs a screen to be played; without one, show that the engine runs.
    out << "ondrivel play: running the engine demo headless for " << seconds
        << " s of game time (the game itself needs a display)\n";
    Log log(cl.data_dir / "logs" / "ondrivel.log");
    PrefStore prefs(cl.data_dir / "prefs", log);
    HeadlessApp app;
    Engine engine(app, prefs, log);
    engine.register_scene(0, "Demo", [&](Engine& e) {
        build_demo_scene(e, out);
        // Has to be set before start() launches finish(), which reads it for its wait.
        e.find("Tower")->get_component<DemoReporter>()->seconds = seconds;
    });
    engine.load_scene_now(0);
    HeadlessRunner runner(engine);
    // The frame budget is 60 for each second asked for plus 120 spare, so 5 s gives 420.
    runner.run_frames(static_cast<int>(seconds * 60.0) + 120);
    out << "ondrivel play: demo finished after " << engine.time().frame_count() << " frames\n";
    return 0;
}

}  // namespace ondrivel
