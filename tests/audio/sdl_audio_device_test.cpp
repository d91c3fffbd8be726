// The SDL device opening on its own thread, on SDL's dummy driver (which pulls sound at the pace
// of a card and plays it nowhere) and on a driver that does not exist.

#include "audio/sdl_audio_device.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/mixer.h"
#include "platform/log.h"

namespace ondrivel {
namespace {

AudioClipPtr tone(int samples) {
    return std::make_shared<AudioClip>(
        "tone", 1000, std::vector<float>(static_cast<std::size_t>(samples), 0.25f));
}

// Waits for the card to have played the mixer's last voice out; false if it never does.
bool played_out(const Mixer& mixer) {
    for (int i = 0; i < 1000 && mixer.voice_count() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return mixer.voice_count() == 0;
}

class SdlAudioDeviceTest : public ::testing::Test {
  protected:
    void use_driver(const char* name) { setenv("SDL_AUDIODRIVER", name, 1); }
    void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
    Log log;
    std::vector<std::string> lines;
};

TEST_F(SdlAudioDeviceTest, PlaysWhatWasStartedBeforeTheCardWasOpen) {
    use_driver("dummy");
    log.set_capture(&lines);
    SdlAudioDevice device;
    device.open_in_background(log);
    // Counted as playing at once, at the rate the mixer is made with.
    EXPECT_TRUE(device.plays_sound());
    EXPECT_EQ(device.sample_rate(), 48000);
    Mixer mixer(device.sample_rate());
    device.start(mixer);
    mixer.play(tone(50), 1.0f, 1.0f, false);
    ASSERT_TRUE(device.wait_until_open()) << (lines.empty() ? "" : lines.front());
    EXPECT_TRUE(device.plays_sound());
    EXPECT_TRUE(played_out(mixer));
    EXPECT_TRUE(lines.empty());
    device.stop();
    EXPECT_FALSE(device.plays_sound());
}

TEST_F(SdlAudioDeviceTest, APauseAskedWhileOpeningHoldsTheSoundBack) {
    use_driver("dummy");
    SdlAudioDevice device;
    device.open_in_background(log);
    Mixer mixer(device.sample_rate());
    device.set_paused(true);
    device.start(mixer);
    mixer.play(tone(50), 1.0f, 1.0f, false);
    ASSERT_TRUE(device.wait_until_open());
    // Far longer than the tone: had the card run, it would be over.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(mixer.voice_count(), 1);
    device.set_paused(false);
    EXPECT_TRUE(played_out(mixer));
}

TEST_F(SdlAudioDeviceTest, ACardThatCannotOpenIsLoggedOnceAndFallsSilent) {
    use_driver("no-such-driver");
    log.set_echo_to_stderr(false);
    log.set_capture(&lines);
    SdlAudioDevice device;
    device.open_in_background(log);
    Mixer mixer(device.sample_rate());
    device.start(mixer);
    EXPECT_FALSE(device.wait_until_open());
    EXPECT_FALSE(device.plays_sound());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("playing silently"), std::string::npos) << lines[0];
    device.set_paused(true);  // harmless on a device that never opened
    device.stop();
}

}  // namespace
}  // namespace ondrivel
