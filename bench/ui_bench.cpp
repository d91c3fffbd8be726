// UI and sound figures: laying out and drawing a menu's worth of widgets, a frame of input
// handling, a best-fit label, and mixing a buffer of sound.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "audio/clip_synth.h"
#include "audio/mixer.h"
#include "engine/headless_app.h"
#include "engine/pref_store.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "scenes/menu_scene.h"
#include "ui/font.h"
#include "ui/text_layout.h"
#include "ui/ui_system.h"

namespace ondrivel {
namespace {

// The game's menu as it first shows, plus a level grid of 20 labelled buttons.
struct Menu {
    Menu() : dir(std::filesystem::temp_directory_path() / "ondrivel-ui-bench"), prefs(dir, log) {
        log.set_echo_to_stderr(false);
        engine.register_scene(1, "Menu", [](Engine& e) { build_menu_scene(e); });
        engine.load_scene_now(1);
        engine.frame(1.0 / 60.0);
        GameObject& canvas = *engine.find("Canvas");
        for (int i = 0; i < 20; ++i)
            ui::button(canvas, "Level" + std::to_string(i + 1), std::to_string(i + 1), Vec2(0.5f),
                       Vec2(-450.0f + (i % 5) * 220.0f, 200.0f - (i / 5) * 120.0f), Vec2(180, 90),
                       [] {});
        engine.frame(1.0 / 60.0);
    }
    ~Menu() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
    Log log;
    PrefStore prefs;
    HeadlessApp app;
    Engine engine{app, prefs, log};
    UiSystem ui{engine};
};

void BM_UiDrawList(benchmark::State& state) {
    Menu m;
    UiDrawList list;
    for (auto _ : state) {
        list.clear();
        m.ui.build_draw_list(list);
        benchmark::DoNotOptimize(list.batches.data());
    }
}
BENCHMARK(BM_UiDrawList);

void BM_UiFrameInput(benchmark::State& state) {
    Menu m;
    m.engine.input().feed_pointer(Vec2(640, 360));
    m.engine.input().begin_frame();
    for (auto _ : state) m.ui.update();
}
BENCHMARK(BM_UiFrameInput);

void BM_TextBestFit(benchmark::State& state) {
    Font font;
    std::string error;
    if (!font.load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "", error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Text t;
    t.text = "Please complete previous missions to unlock next ones.";
    t.best_fit = true;
    t.wrap = false;
    t.font_size = 40.0f;
    for (auto _ : state) benchmark::DoNotOptimize(layout_text(font, t, Vec2(500, 60)).size);
}
BENCHMARK(BM_TextBestFit);

// One 512-frame buffer at 48 kHz (about 11 ms of sound) with `voices` playing.
void BM_MixerBuffer(benchmark::State& state) {
    Mixer mixer(48000);
    const auto clips = synthesise_clips(44100);
    for (int i = 0; i < state.range(0); ++i)
        mixer.play(clips[static_cast<std::size_t>(i) % clips.size()], 0.5f, 1.0f + 0.01f * i, true);
    std::vector<float> out(512 * 2);
    for (auto _ : state) {
        mixer.mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_MixerBuffer)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
}  // namespace ondrivel
