#include "audio/audio_system.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio/clip_synth.h"
#include "audio/null_audio_device.h"
#include "platform/input.h"
#include "platform/ui.h"
#include "support/engine_fixture.h"
#include "ui/ui_system.h"

namespace ondrivel {
namespace {

class AudioTest : public test::EngineTest {
  protected:
    AudioTest() {
        auto dev = std::make_unique<NullAudioDevice>();
        device = dev.get();
        audio = std::make_unique<AudioSystem>(*engine, std::move(dev));
    }
    ~AudioTest() override { audio.reset(); }
    NullAudioDevice* device;
    std::unique_ptr<AudioSystem> audio;
};

TEST_F(AudioTest, PausingSilencesTheDeviceAndKeepsTheVolume) {
    audio->set_master_volume(0.6f);
    audio->set_paused(true);
    EXPECT_TRUE(device->paused());
    EXPECT_FLOAT_EQ(audio->master_volume(), 0.6f);
    audio->set_paused(false);
    EXPECT_FALSE(device->paused());
}

TEST_F(AudioTest, ComponentsReachTheServiceAndOneShotsAreRecorded) {
    EXPECT_EQ(engine->service<Audio>(), audio.get());
    GameObject& o = engine->create_object("GameManager");
    auto& source = o.add_component<AudioSource>();
    const AudioClipPtr click = audio->clip("click");
    ASSERT_TRUE(click);

    source.play_one_shot(click, 1.0f);
    audio->set_master_volume(0.0f);  // the pause mutes
    source.play_one_shot(click, 0.7f);
    source.volume = 0.5f;
    audio->set_master_volume(1.0f);
    source.play_one_shot(audio->clip("pickup"), 1.0f);
    source.play_one_shot(audio->clip("failure"), 3.0f);  // louder than full is full
    source.play_one_shot(nullptr, 1.0f);                 // no clip set: nothing

    const auto& shots = device->one_shots();
    ASSERT_EQ(shots.size(), 4u);
    struct Want {
        const char* clip;
        float volume, master;
    };
    const Want want[] = {{"click", 1.0f, 1.0f},
                         {"click", 0.7f, 0.0f},
                         {"pickup", 0.5f, 1.0f},
                         {"failure", 1.0f, 1.0f}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(shots[i].clip, want[i].clip);
        EXPECT_FLOAT_EQ(shots[i].volume, want[i].volume);
        EXPECT_FLOAT_EQ(shots[i].master_volume, want[i].master);
    }
}

// Headless, nothing is heard, so the game's clips are never made, though the game plays
// them and loops them as ever.
TEST_F(AudioTest, SilentRunsNeverMakeTheClipsSamples) {
    const std::uint64_t made = AudioClip::syntheses();
    const AudioClipPtr drone = audio->clip("engine");
    ASSERT_TRUE(drone);
    EXPECT_FALSE(drone->made());
    EXPECT_NEAR(drone->seconds(), 1.0, 1e-9);  // its length is known all the same
    audio->play_one_shot(audio->clip("click"), 1.0f);
    EXPECT_NE(audio->start_loop(drone, 0.5f, 1.0f), 0u);
    EXPECT_EQ(audio->loop_count(), 1u);
    EXPECT_EQ(device->one_shots().size(), 1u);
    EXPECT_EQ(AudioClip::syntheses(), made);
    EXPECT_FALSE(drone->made());
    EXPECT_FALSE(audio->clip("click")->made());
}

// A device that will be heard (as a sound card still opening is): the clips are made ahead.
class HeardDevice : public NullAudioDevice {
  public:
    bool plays_sound() const override { return true; }
};

class AudioAheadTest : public test::EngineTest {};

TEST_F(AudioAheadTest, ClipsThatWillBeHeardAreMadeAheadTheSameAsOnFirstNeed) {
    std::vector<AudioClipPtr> clips;
    {
        AudioSystem audio(*engine, std::make_unique<HeardDevice>());
        for (const auto& c : synthesise_clips()) clips.push_back(audio.clip(c->name));
        // Playing one at once takes it whether or not the thread got to it yet.
        EXPECT_NE(audio.start_loop(audio.clip("engine"), 0.5f, 1.0f), 0u);
        EXPECT_TRUE(audio.clip("engine")->made());
    }  // the thread has finished once the system is gone
    const auto fresh = synthesise_clips();
    ASSERT_EQ(clips.size(), fresh.size());
    for (std::size_t i = 0; i < clips.size(); ++i) {
        ASSERT_TRUE(clips[i]) << fresh[i]->name;
        EXPECT_TRUE(clips[i]->made()) << clips[i]->name;
        EXPECT_EQ(clips[i]->samples(), fresh[i]->samples()) << clips[i]->name;
    }
}

TEST_F(AudioTest, MasterVolumeIsClampedAndOutlivesSceneLoads) {
    audio->set_master_volume(2.0f);
    EXPECT_EQ(audio->master_volume(), 1.0f);
    audio->set_master_volume(-1.0f);
    EXPECT_EQ(audio->master_volume(), 0.0f);
    engine->register_scene(0, "A", [](Engine& e) { e.create_object("x"); });
    engine->load_scene_now(0);
    EXPECT_EQ(audio->master_volume(), 0.0f);
}

TEST_F(AudioTest, ButtonsPlayTheirClickSound) {
    UiSystem ui(*engine);
    GameObject& root = ui::canvas(*engine, "Canvas");
    GameObject& b =
        ui::button(root, "Pause_Resume", "II", Vec2(0.5f), Vec2(0), Vec2(80, 80), [] {});
    b.get_component<Button>()->click_sound = audio->clip("click");
    b.get_component<Button>()->click_volume = 0.7f;
    EXPECT_TRUE(ui.click("Pause_Resume").clicked);
    ASSERT_EQ(device->one_shots().size(), 1u);
    EXPECT_EQ(device->one_shots()[0].clip, "click");
    EXPECT_FLOAT_EQ(device->one_shots()[0].volume, 0.7f);
}

TEST_F(AudioTest, EngineLoopPitchFollowsTheThrottle) {
    GameObject& plane = engine->create_object("Plane");
    auto& loop = plane.add_component<EngineLoop>();
    ASSERT_NE(loop.voice(), 0u);
    ASSERT_NE(audio->loop(loop.voice()), nullptr);
    EXPECT_EQ(audio->loop(loop.voice())->clip->name, "engine");
    // Throttle input -1..1: the centre is half way between idle and full.
    runner.run_frames(2);
    EXPECT_NEAR(loop.pitch(), (loop.idle_pitch + loop.full_pitch) / 2, 0.01f);
    engine->input().set_axis("Vertical", 1.0f);
    runner.run_frames(10);
    const float rising = loop.pitch();
    runner.run_frames(300);
    EXPECT_GT(rising, (loop.idle_pitch + loop.full_pitch) / 2);
    EXPECT_LT(rising, loop.full_pitch - 0.01f);  // eased, not a jump
    EXPECT_NEAR(loop.pitch(), loop.full_pitch, 1e-3f);
    EXPECT_NEAR(audio->loop(loop.voice())->pitch, loop.full_pitch, 1e-3f);
    engine->input().set_axis("Vertical", -0.5f);  // an immobilised engine winds down
    runner.run_frames(300);
    EXPECT_NEAR(loop.pitch(), loop.idle_pitch + (loop.full_pitch - loop.idle_pitch) * 0.25f, 1e-3f);

    // Hidden or gone, the loop stops.
    plane.set_active(false);
    EXPECT_EQ(audio->loop_count(), 0u);
    plane.set_active(true);
    EXPECT_EQ(audio->loop_count(), 1u);
    engine->destroy(plane);
    runner.run_frames(1);
    EXPECT_EQ(audio->loop_count(), 0u);
}

TEST(ClipSynthTest, EveryClipIsMadeAudibleAndInRange) {
    const auto clips = synthesise_clips(44100);
    std::vector<std::string> names;
    for (auto& c : clips) {
        names.push_back(c->name);
        ASSERT_FALSE(c->samples().empty()) << c->name;
        float peak = 0.0f;
        double energy = 0.0;
        for (float s : c->samples()) {
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::abs(s));
            energy += s * s;
        }
        EXPECT_LE(peak, 0.61f) << c->name;
        EXPECT_GT(std::sqrt(energy / c->samples().size()), 0.02) << c->name;
        EXPECT_LT(c->seconds(), 1.01) << c->name;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"click", "pickup", "failure", "browse", "splash",
                                               "crash", "engine"}));
    // The engine loop joins up with itself: the jump over the seam is no bigger than a step
    // inside it.
    const auto& e = clips.back()->samples();
    float max_step = 0.0f;
    for (std::size_t i = 1; i < e.size(); ++i)
        max_step = std::max(max_step, std::abs(e[i] - e[i - 1]));
    EXPECT_LE(std::abs(e.front() - e.back()), max_step);
    // And the sounds are the same on every run.
    EXPECT_EQ(synthesise_clips(44100)[0]->samples(), clips[0]->samples());
}

}  // namespace
}  // namespace ondrivel
