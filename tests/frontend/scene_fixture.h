#pragma once
// The front-end scenes on a real headless engine: scene 0 and 1 from their builders, a bare
// scene 2 standing in for the gameplay scene, the UI system for clicks by name and the audio
// service on its recording null device.

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "audio/audio_system.h"
#include "audio/null_audio_device.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "progress/PrefKeys.h"
#include "scenes/menu_scene.h"
#include "scenes/start_scene.h"
#include "support/engine_fixture.h"
#include "ui/ui_system.h"

namespace ondrivel::test {

class FrontendSceneTest : public EngineTest {
  protected:
    FrontendSceneTest() {
        auto device = std::make_unique<NullAudioDevice>();
        sound = device.get();
        audio = std::make_unique<AudioSystem>(*engine, std::move(device));
        ui = std::make_unique<UiSystem>(*engine);
        engine->register_scene(0, "Start", build_start_scene);
#ifdef ONDRIVEL_ASSETS
        engine->register_scene(1, "Menu", [](Engine& e) { build_menu_scene(e, ONDRIVEL_ASSETS); });
#else
        engine->register_scene(1, "Menu", [](Engine& e) { build_menu_scene(e); });
#endif
        engine->register_scene(2, "Gameplay", [](Engine& e) { e.create_object("Gameplay"); });
        // Asked and answered: the menu's tests start past the consent screen.
        prefs->set_int(prefkeys::PolicyCheck, 1);
    }
    ~FrontendSceneTest() override {
        engine->load_scene_now(2);  // the scene's components go while the services still exist
        ui.reset();
        audio.reset();
    }

    // Clicks the named button as a script would; fails the test when it is not on screen.
    void click(const std::string& name) {
        const auto r = ui->click(name);
        ASSERT_TRUE(r.clicked) << name << ": " << r.problem;
    }
    void press_back() {
        engine->input().feed_key(Input::kBackKey, true);
        runner.run_frames(1);
        engine->input().feed_key(Input::kBackKey, false);
        runner.run_frames(1);
    }
    GameObject& object(const std::string& name) {
        GameObject* o = nullptr;
        engine->visit_all([&](GameObject& g) {
            if (!o && g.name() == name) o = &g;
        });
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    bool shown(const std::string& name) {
        return object(name).active_in_hierarchy();
    }
    std::string text(const std::string& name) {
        return object(name).get_component<Text>()->text;
    }
    int pref(const char* key, int fallback = -12345) {
        return prefs->get_int(key, fallback);
    }

    NullAudioDevice* sound = nullptr;
    std::unique_ptr<AudioSystem> audio;
    std::unique_ptr<UiSystem> ui;
};

}  // namespace ondrivel::test
