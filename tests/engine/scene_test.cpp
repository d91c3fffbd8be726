/*
 * Checks how the engine changes scenes and what outlives the change. The fixture registers two
 * small scenes; load_scene_now switches at once, while load_scene and load_scene_async ask for a
 * switch that happens as frames are run through runner. The last three tests use the plain engine
 * fixture for the renderer hook, scene registration and services looked up by type.
 */
#include <gtest/gtest.h>

#include "platform/input.h"
#include "platform/time.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

using test::EngineTest;

// A component of which one copy lives on: the first to awake records itself and is kept across
// loads, and a later one destroys its own object. The pointer is static and so shared between
// tests, which is why SceneTest clears it.
struct Keeper : Behaviour<Keeper> {
    static Keeper* instance;
    int destroyed_copies = 0;
    void awake() override {
        if (instance && instance != this) {
            // Counted on the survivor, since the copy and its fields are about to go.
            ++instance->destroyed_copies;
            engine().destroy(game_object());
            return;
        }
        instance = this;
        engine().keep_across_loads(game_object());
    }
    void on_destroy() override {
        // A rejected copy gets here too, and without the comparison it would clear the pointer to
        // the one that was kept.
        if (instance == this) instance = nullptr;
    }
};
Keeper* Keeper::instance = nullptr;

class SceneTest : public EngineTest {
  protected:
    SceneTest() {
        engine->register_scene(0, "Start", [](Engine& e) {
            e.create_object("Splash");
            e.create_object("Ads").add_component<Keeper>();
        });
        engine->register_scene(1, "Menu", [](Engine& e) { e.create_object("Garage"); });
    }
    // Clears the static before the next test, whose first Keeper would otherwise take itself for a
    // duplicate of an object from an engine that is gone.
    ~SceneTest() override { Keeper::instance = nullptr; }
};

TEST_F(SceneTest, LoadReplacesAllButThePersistentSet) {
    ASSERT_TRUE(engine->load_scene_now(0));
    // Values set here, before the load, must read the same after it: preferences, input and time
    // scale belong to the engine and not to a scene.
    prefs->set_int("Coins", 600);
    engine->input().set_axis("Vertical", 1.0f);
    engine->time().set_time_scale(0.5);
    ASSERT_TRUE(engine->load_scene("Menu"));
    EXPECT_NE(engine->find("Splash"), nullptr);  // the load happens at the end of the frame
    runner.run_frames(1);
    EXPECT_EQ(engine->scene_index(), 1);
    EXPECT_EQ(engine->scene_name(), "Menu");
    EXPECT_EQ(engine->find("Splash"), nullptr);
    EXPECT_NE(engine->find("Garage"), nullptr);
    EXPECT_NE(engine->find("Ads"), nullptr);
    EXPECT_EQ(prefs->get_int("Coins", 0), 600);
    EXPECT_FLOAT_EQ(engine->input().axis("Vertical"), 1.0f);
    EXPECT_DOUBLE_EQ(engine->time().time_scale(), 0.5);

    // Coming back to the first scene makes a second manager, which removes itself.
    engine->load_scene(0);
    // Scene 0's setup creates another "Ads" object; its Keeper finds the first one, adds to that
    // one's count and is destroyed, which leaves one.
    runner.run_frames(2);
    EXPECT_EQ(engine->find_components<Keeper>().size(), 1u);
    EXPECT_EQ(Keeper::instance->destroyed_copies, 1);
}

TEST_F(SceneTest, UnknownScenesAreRefusedWithALogLine) {
    EXPECT_FALSE(engine->load_scene(7));
    EXPECT_FALSE(engine->load_scene("Nowhere"));
    EXPECT_EQ(log_lines.size(), 2u);
    // -1 means that no scene has been loaded, and a refused load leaves it so.
    EXPECT_EQ(engine->scene_index(), -1);
}

TEST_F(SceneTest, BackgroundLoadWaitsForActivation) {
    engine->load_scene_now(0);
    // With activation held back, progress stops at 0.9 and the old scene stays current however
    // many frames pass. Setting allow_activation lets the next frame finish the load.
    auto op = engine->load_scene_async(1, false);
    runner.run_frames(10);
    EXPECT_FLOAT_EQ(op->progress, 0.9f);
    EXPECT_FALSE(op->done);
    EXPECT_EQ(engine->scene_index(), 0);
    op->allow_activation = true;
    runner.run_frames(1);
    EXPECT_TRUE(op->done);
    EXPECT_EQ(engine->scene_index(), 1);
}

TEST_F(SceneTest, ReferencesIntoAnUnloadedSceneTurnNull) {
    engine->load_scene_now(0);
    // A raw pointer from find would dangle once the scene is unloaded; a Ref turns null instead
    // and can still be tested.
    Ref<GameObject> splash(engine->find("Splash"));
    ASSERT_TRUE(splash);
    engine->load_scene(1);
    runner.run_frames(1);
    EXPECT_FALSE(splash);
    EXPECT_EQ(splash.get(), nullptr);
}

TEST_F(SceneTest, SceneListenersHearEveryLoad) {
    std::vector<int> loads;
    // The listener is told the scene's index, both for an immediate load and for one put off to
    // the end of the frame.
    engine->add_scene_listener([&](int i) { loads.push_back(i); });
    engine->load_scene_now(0);
    engine->load_scene(1);
    runner.run_frames(1);
    EXPECT_EQ(loads, (std::vector<int>{0, 1}));
}

TEST_F(EngineTest, RendersWhileARendererIsInstalledAndEachFrameCallsIt) {
    EXPECT_FALSE(engine->renders());
    int drawn = 0;
    engine->set_renderer([&] { ++drawn; });
    EXPECT_TRUE(engine->renders());
    runner.run_frames(2);
    EXPECT_EQ(drawn, 2);
    // An empty function removes the renderer, and frames go on running without one, so the count
    // stays at 2.
    engine->set_renderer(nullptr);
    EXPECT_FALSE(engine->renders());
    runner.run_frames(1);
    EXPECT_EQ(drawn, 2);
}

TEST_F(EngineTest, HasSceneTellsRegisteredIndices) {
    EXPECT_FALSE(engine->has_scene(0));
    engine->register_scene(2, "Gameplay", [](Engine&) {});
    EXPECT_TRUE(engine->has_scene(2));
    // Registering index 2 does not make the lower indices exist.
    EXPECT_FALSE(engine->has_scene(0));
}

TEST_F(EngineTest, ServicesAreFoundByTypeUntilRemoved) {
    struct Sound {
        int plays = 0;
    } sound;
    struct Other {};
    // Looks the service up in awake and has to cope with a null result. No frame is run between
    // add_component and the checks below, so awake has to run inside add_component.
    struct Player : Behaviour<Player> {
        void awake() override {
            if (auto* s = engine().service<Sound>()) ++s->plays;
        }
    };
    EXPECT_EQ(engine->service<Sound>(), nullptr);
    // Registered by pointer, and the lookup gives back that same address, so the object has to
    // live for as long as it is registered.
    engine->set_service<Sound>(&sound);
    EXPECT_EQ(engine->service<Sound>(), &sound);
    EXPECT_EQ(engine->service<Other>(), nullptr);
    engine->create_object("p").add_component<Player>();
    EXPECT_EQ(sound.plays, 1);
    engine->set_service<Sound>(nullptr);
    EXPECT_EQ(engine->service<Sound>(), nullptr);
    engine->create_object("q").add_component<Player>();  // no service: no crash, no play
    EXPECT_EQ(sound.plays, 1);
}

}  // namespace
}  // namespace ondrivel
