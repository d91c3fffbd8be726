/*
 * Drives a whole engine frame by frame and checks what components and searches observe: hook
 * order, activation, destruction, template copies, pausing and physics steps. Most tests attach a
 * Recorder, which appends strings to a shared vector, then clear that vector between phases so
 * that a later check sees only new events. Small behaviours declared beside the tests act from
 * inside the frame, spawning or destroying objects during their own update. Order matters
 * throughout: components are set up first, frames run next, and the recorded events or engine
 * state are compared last.
 */
#include <gtest/gtest.h>

#include "platform/time.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

using test::EngineTest;

// Records every hook as "<name>:<hook>".
class Recorder : public Behaviour<Recorder> {
  public:
    // The three flags ask for the per-frame steps; the other hooks need no flag. With the default
    // null log the component still lives normally but records nothing.
    explicit Recorder(std::vector<std::string>* log = nullptr)
        : Behaviour(kUpdate | kLateUpdate | kFixedUpdate), events(log) {}
    // Borrowed, not owned: the vector has to outlive any hook that may still write to it.
    std::vector<std::string>* events;
    void note(const char* hook) {
        if (events) events->push_back(game_object().name() + ":" + hook);
    }
    void awake() override { note("awake"); }
    void on_enable() override { note("enable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void late_update() override { note("late"); }
    void fixed_update() override { note("fixed"); }
    void on_disable() override { note("disable"); }
    void on_destroy() override { note("destroy"); }
};

std::vector<std::string> only(const std::vector<std::string>& all, const std::string& prefix) {
    std::vector<std::string> out;
    // rfind with position 0 can match only at the very start, so this is a starts-with test.
    // "A:destroy" picks out A's own events and never "Kid:destroy". The original order is kept.
    for (auto& e : all)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
    return out;
}

TEST_F(EngineTest, HooksRunInLifecycleOrder) {
    auto& ev = events;
    engine->register_scene(0, "S", [&](Engine& e) {
        e.create_object("A").add_component<Recorder>(&ev);
        ev.push_back("built");  // creation steps wait until the whole scene exists
    });
    engine->load_scene_now(0);
    // Awake and enable have already run when the load returns, without a frame, but start has not.
    EXPECT_EQ(ev, (std::vector<std::string>{"built", "A:awake", "A:enable"}));
    ev.clear();
    engine->frame(0.02);  // exactly one physics step
    EXPECT_EQ(ev, (std::vector<std::string>{"A:start", "A:fixed", "A:update", "A:late"}));
}

TEST_F(EngineTest, SpawnedDuringAFrameStartsNextFrame) {
    auto& ev = events;
    struct Spawner : Behaviour<Spawner> {
        Spawner() : Behaviour(kUpdate) {}
        std::vector<std::string>* ev = nullptr;
        bool done = false;
        void update() override {
            // Without this guard each later frame would spawn another B and mix its hooks into the
            // events being checked.
            if (done) return;
            done = true;
            engine().create_object("B").add_component<Recorder>(ev);
        }
    };
    engine->create_object("S").add_component<Spawner>().ev = &ev;
    engine->frame(1.0 / 60);
    // B was made in the middle of the update phase, yet it gets no start, update or late update in
    // that same frame.
    EXPECT_EQ(ev, (std::vector<std::string>{"B:awake", "B:enable"}));
    ev.clear();
    engine->frame(1.0 / 60);
    EXPECT_EQ(ev.front(), "B:start");
    EXPECT_NE(std::find(ev.begin(), ev.end(), "B:update"), ev.end());
}

TEST_F(EngineTest, InactiveObjectsGetNoStepsAndWakeOnActivation) {
    auto& ev = events;
    auto& parent = engine->create_object("P");
    // The parent is switched off before the child exists, so C is never active, not even for a
    // moment, until the parent is switched on.
    parent.set_active(false);
    engine->create_object("C", &parent).add_component<Recorder>(&ev);
    runner.run_frames(5);
    EXPECT_TRUE(ev.empty());
    parent.set_active(true);
    // The hooks run inside set_active itself; no frame has passed since the call.
    EXPECT_EQ(ev, (std::vector<std::string>{"C:awake", "C:enable"}));
    runner.run_frames(1);
    EXPECT_EQ(ev[2], "C:start");
    ev.clear();
    parent.set_active(false);
    EXPECT_EQ(ev, (std::vector<std::string>{"C:disable"}));
    runner.run_frames(3);
    EXPECT_EQ(ev.size(), 1u);
}

TEST_F(EngineTest, DisabledComponentSkipsStepsButObjectStays) {
    auto& ev = events;
    auto& r = engine->create_object("A").add_component<Recorder>(&ev);
    runner.run_frames(1);
    r.set_enabled(false);
    // Clearing after set_enabled(false) drops the disable event and the first frame's start, so
    // the counts below cover only what follows.
    ev.clear();
    runner.run_frames(3);
    EXPECT_TRUE(only(ev, "A:update").empty());
    r.set_enabled(true);
    runner.run_frames(1);
    EXPECT_EQ(only(ev, "A:enable").size(), 1u);
    EXPECT_EQ(only(ev, "A:start").size(), 0u);  // start runs once in a lifetime
    EXPECT_EQ(only(ev, "A:update").size(), 1u);
}

TEST_F(EngineTest, DestroyTakesEffectAtEndOfFrame) {
    auto& ev = events;
    auto& a = engine->create_object("A");
    a.add_component<Recorder>(&ev);
    engine->create_object("Kid", &a).add_component<Recorder>(&ev);
    runner.run_frames(1);
    // A Ref does not keep its object alive: it reads as false once the object is gone, which is
    // checked below.
    Ref<GameObject> ref(a);
    struct Killer : Behaviour<Killer> {
        Killer() : Behaviour(kUpdate) {}
        Ref<GameObject> target;
        bool seen_after = false;
        void update() override {
            // Once the target is destroyed the Ref reads as empty, so later updates stop here
            // instead of dereferencing it.
            if (!target) return;
            engine().destroy(*target);
            seen_after = engine().find("A") != nullptr;  // still there until the frame ends
        }
    };
    auto& k = engine->create_object("K").add_component<Killer>();
    k.target = ref;
    ev.clear();
    runner.run_frames(1);
    EXPECT_TRUE(k.seen_after);
    EXPECT_FALSE(ref);
    EXPECT_EQ(engine->find("Kid"), nullptr);
    // Destroying A takes its child along, and each of them hears destroy exactly once.
    EXPECT_EQ(only(ev, "A:destroy").size(), 1u);
    EXPECT_EQ(only(ev, "Kid:destroy").size(), 1u);
    EXPECT_EQ(only(ev, "A:disable").size(), 1u);
}

// The class-wide instance pattern the game's controllers use.
struct Controller : Behaviour<Controller> {
    static Controller* Instance;
    void awake() override { Instance = this; }
    void on_destroy() override {
        // If a newer controller has already taken the field in its awake, the older one must not
        // wipe it while going away.
        if (Instance == this) Instance = nullptr;
    }
};
Controller* Controller::Instance = nullptr;

TEST_F(EngineTest, InstanceFieldClearedWhenItsObjectGoes) {
    engine->register_scene(0, "A",
                           [](Engine& e) { e.create_object("C").add_component<Controller>(); });
    engine->register_scene(1, "B", [](Engine& e) { e.create_object("Other"); });
    engine->load_scene_now(0);
    // Without this the last check would pass even if the controller had never woken.
    ASSERT_NE(Controller::Instance, nullptr);
    engine->load_scene(1);
    runner.run_frames(1);
    EXPECT_EQ(Controller::Instance, nullptr);
}

struct Pointer : Behaviour<Pointer> {
    Ref<GameObject> wing;
    Ref<Pointer> self_ref;
    Ref<GameObject> outside;
    int fuel = 10;
    // Presents the references one by one, so that a copy's can be redirected: those into the
    // template's own tree move to the copy, those outside stay. Plain values such as fuel are not
    // listed.
    void visit_refs(RefVisitor& v) override {
        v(wing);
        v(self_ref);
        v(outside);
    }
};

TEST_F(EngineTest, SpawnedCopiesAreDeepAndIndependent) {
    auto& scenery = engine->create_object("Scenery");
    auto tmpl = engine->create_template("Plane");
    tmpl->set_tag("plane");
    tmpl->set_layer(8);
    auto& wing = engine->create_object("Wing", tmpl.get());
    // An offset along one axis makes the copy's rotation visible in the wing's world position.
    wing.transform().set_local_position(Vec3(3, 0, 0));
    auto& p = tmpl->add_component<Pointer>();
    p.wing = wing;
    p.self_ref = p;
    p.outside = scenery;
    EXPECT_EQ(engine->find_with_tag("plane"), nullptr);  // templates are not in the scene

    auto& a = engine->instantiate(*tmpl, Vec3(100, 0, 0), quat_from_euler(Vec3(0, 90, 0)));
    auto& b = engine->instantiate(*tmpl, Vec3(-100, 0, 0), Quat(1, 0, 0, 0));
    auto* pa = a.get_component<Pointer>();
    auto* pb = b.get_component<Pointer>();
    ASSERT_TRUE(pa && pb);
    EXPECT_EQ(pa->wing.get(), a.child(0));
    EXPECT_EQ(pa->self_ref.get(), pa);
    EXPECT_EQ(pa->outside.get(), &scenery);
    EXPECT_EQ(a.tag(), "plane");
    EXPECT_EQ(a.layer(), 8);
    // Changing one copy must reach neither its sibling nor the template, both still at 10.
    pa->fuel = 3;
    EXPECT_EQ(pb->fuel, 10);
    EXPECT_EQ(p.fuel, 10);
    // The wing follows its copy's pose: 3 to the right of a plane turned to face +X.
    const Vec3 w = a.child(0)->transform().position();
    // Turning (3, 0, 0) by 90 degrees about Y gives about (0, 0, -3); adding the copy's position
    // (100, 0, 0) gives x = 100, z = -3. The tolerance absorbs rounding in the rotation.
    EXPECT_NEAR(w.x, 100, 1e-3);
    EXPECT_NEAR(w.z, -3, 1e-3);
    // Three objects carry the tag, but the template does not count.
    EXPECT_EQ(engine->find_all_with_tag("plane").size(), 2u);
    engine->destroy(a);
    runner.run_frames(1);
    EXPECT_EQ(engine->find_all_with_tag("plane").size(), 1u);
    EXPECT_EQ(tmpl->child_count(), 1u);
}

TEST_F(EngineTest, FindsActiveObjectsAndComponents) {
    auto& a = engine->create_object("A");
    a.set_tag("ring");
    a.add_component<Controller>();
    auto& b = engine->create_object("B");
    b.set_tag("ring");
    b.set_active(false);
    EXPECT_EQ(engine->find_all_with_tag("ring").size(), 1u);
    EXPECT_EQ(engine->find_with_tag("ring"), &a);
    EXPECT_EQ(engine->find("B"), nullptr);
    EXPECT_EQ(engine->find_components<Controller>().size(), 1u);
    b.set_active(true);
    EXPECT_EQ(engine->find_all_with_tag("ring").size(), 2u);
    a.set_layer(40);
    // Layers stop at 31, so 40 is clamped rather than wrapped or refused.
    EXPECT_EQ(a.layer(), 31);
    // An index past the last child gives null; A has no children at all.
    EXPECT_EQ(a.child(3), nullptr);
}

TEST_F(EngineTest, AppPauseReachesComponentsAndStopsTheGame) {
    struct Listener : Behaviour<Listener> {
        std::vector<bool> heard;
        void on_app_pause(bool p) override { heard.push_back(p); }
    };
    auto& l = engine->create_object("L").add_component<Listener>();
    runner.run_frames(10);
    const double game = engine->time().time();
    const double real = engine->time().real_time();
    engine->set_app_paused(true);
    runner.run_frames(30);
    // Thirty frames run while paused, yet neither clock moves, not even the real one.
    EXPECT_DOUBLE_EQ(engine->time().time(), game);
    EXPECT_DOUBLE_EQ(engine->time().real_time(), real);
    engine->set_app_paused(false);
    runner.run_frames(1);
    EXPECT_GT(engine->time().time(), game);
    EXPECT_EQ(l.heard, (std::vector<bool>{true, false}));
}

TEST_F(EngineTest, InstalledPhysicsStepperIsSteppedAndFindable) {
    struct CountingStepper : PhysicsStepper {
        int steps = 0;
        void step(double) override { ++steps; }
    } stepper;
    EXPECT_EQ(engine->physics(), nullptr);
    engine->set_physics(&stepper);
    EXPECT_EQ(engine->physics(), &stepper);
    engine->frame(0.1);
    // With a step of 0.02, a frame of 0.1 holds 0.1 / 0.02 = 5 steps.
    EXPECT_EQ(stepper.steps, 5);
    // The stepper lives on this test's stack while the engine belongs to the fixture, so it must
    // be detached before the test body ends.
    engine->set_physics(nullptr);
    EXPECT_EQ(engine->physics(), nullptr);
}

}  // namespace
}  // namespace ondrivel
