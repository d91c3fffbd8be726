/*
 * Builds the world a mission test flies in: the constructor gives the engine its physics and
 * registers scenes 1 and 2, and fly loads scene 2 with the level and aeroplane it has put in the
 * prefs. Events from the mission controller then gather in the transcript while the test steps
 * time through the runner.
 */
#pragma once
// The real gameplay scene, headless: physics, null sound and the UI installed as services,
// scene 2 built from the shipped mission files.

#include <memory>

#include "audio/audio_system.h"
#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"
#include "physics/world.h"
#include "platform/ui.h"
#include "progress/PrefKeys.h"
#include "scenes/gameplay_scene.h"
#include "support/engine_fixture.h"
#include "ui/ui_system.h"

namespace ondrivel::test {

class GameplayTest : public EngineTest {
  protected:
    GameplayTest()
        : physics(std::make_unique<PhysicsWorld>(*engine)),
          audio(std::make_unique<AudioSystem>(*engine, open_audio_device(false, log))),
          ui(std::make_unique<UiSystem>(*engine)) {
        engine->set_physics(physics.get());
        engine->register_scene(2, "Gameplay",
                               [](Engine& e) { build_gameplay_scene(e, ONDRIVEL_ASSETS); });
        engine->register_scene(1, "Menu", [](Engine& e) { e.create_object("MenuStandIn"); });
    }
    ~GameplayTest() override {
        // The engine goes first, while the services its objects may use still exist, and it lets
        // go of the physics before the world is freed.
        engine->shutdown();
        ui.reset();
        audio.reset();
        engine->set_physics(nullptr);
        physics.reset();
    }
    // Loads scene 2 for `level` and runs its first frame (start steps).
    GameManager& fly(int level, int plane = 0) {
        prefs->set_int(prefkeys::CurrentLevel, level);
        prefs->set_int(prefkeys::PlayerNo, plane);
        engine->load_scene_now(2);
        runner.run_frames(1);
        gm = GameManager::Instance;
        // Hooked up after the first frame, so events from the start are missing. An event without
        // details keeps the space: "failed ".
        if (gm)
            gm->on_event = [this](const std::string& k, const std::string& d) {
                transcript.push_back(k + " " + d);
            };
        return *gm;
    }
    bool active(const char* name) { return engine->find(name) != nullptr; }
    int count(const std::string& line) const {
        return static_cast<int>(std::count(transcript.begin(), transcript.end(), line));
    }

    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<AudioSystem> audio;
    std::unique_ptr<UiSystem> ui;
    GameManager* gm = nullptr;
    // Not cleared by fly: counts run over all flights of a test.
    std::vector<std::string> transcript;
};

}  // namespace ondrivel::test
