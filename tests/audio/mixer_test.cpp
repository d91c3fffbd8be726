/*
 * Drives the Mixer by hand, with no audio device: clips go in through play(), mix() pulls out
 * interleaved stereo, and the tests look at single frames of it. Each mixer runs at 1000 frames a
 * second, so a frame is a millisecond and a clip at that rate and pitch 1 gives one frame per
 * sample. Deferred clips are tested too, both through a voice and from several threads at once.
 */
#include "audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace ondrivel {
namespace {

// With every sample the same, the expected output is just the level times the volumes, wherever in
// the clip the mixer reads.
AudioClipPtr constant(float level, int samples, int rate = 1000) {
    auto c = std::make_shared<AudioClip>();
    c->name = "dc";
    c->sample_rate = rate;
    c->samples().assign(static_cast<std::size_t>(samples), level);
    return c;
}

std::vector<float> mix(Mixer& m, int frames) {
    // Filled with 99 so that a frame the mixer fails to write shows up; silence has to be written
    // as zeros. Frame f is at 2 * f on the left and 2 * f + 1 on the right.
    std::vector<float> out(static_cast<std::size_t>(frames) * 2, 99.0f);
    m.mix(out.data(), frames);
    return out;
}

TEST(MixerTest, OneShotPlaysOnceAtItsVolumeOnBothChannels) {
    Mixer m(1000);
    EXPECT_NE(m.play(constant(0.5f, 100), 0.8f, 1.0f, false), 0u);
    const auto out = mix(m, 150);
    // 0.5 at volume 0.8 gives 0.4 from the first frame to the last, number 99: a one-shot has no
    // fade at either end.
    EXPECT_NEAR(out[0], 0.4f, 1e-6f);
    EXPECT_NEAR(out[1], 0.4f, 1e-6f);
    EXPECT_NEAR(out[2 * 99], 0.4f, 1e-6f);
    EXPECT_EQ(out[2 * 100], 0.0f);  // the clip is over
    EXPECT_EQ(out[2 * 149 + 1], 0.0f);
    EXPECT_EQ(m.voice_count(), 0);
}

TEST(MixerTest, ADeferredClipIsMadeOnceByTheFirstVoiceThatPlaysIt) {
    int made = 0;
    // The count is shared by all clips in the process, so only its change means anything here.
    const std::uint64_t before = AudioClip::syntheses();
    const AudioClipPtr clip =
        AudioClip::deferred("later", 1000, 100, [&made](std::vector<float>& s) {
            ++made;
            ASSERT_EQ(s.size(), 100u);
            std::fill(s.begin(), s.end(), 0.5f);
        });
    // Size and length come from the numbers given to deferred(), 100 samples at 1000 a second, so
    // asking for them makes nothing.
    EXPECT_EQ(clip->size(), 100u);
    EXPECT_DOUBLE_EQ(clip->seconds(), 0.1);
    EXPECT_EQ(made, 0);
    Mixer m(1000);
    EXPECT_NE(m.play(clip, 0.5f, 1.0f, false), 0u);
    EXPECT_EQ(made, 1);  // made before the device's thread may mix it
    EXPECT_TRUE(clip->made());
    EXPECT_NE(m.play(clip, 0.5f, 1.0f, false), 0u);
    const auto out = mix(m, 120);
    // Each voice gives 0.5 * 0.5 = 0.25, so one alone would fall short.
    EXPECT_NEAR(out[0], 0.5f, 1e-6f);  // both voices heard
    EXPECT_NEAR(out[2 * 99 + 1], 0.5f, 1e-6f);
    EXPECT_EQ(out[2 * 100], 0.0f);  // over after its 100 samples
    EXPECT_EQ(made, 1);
    EXPECT_EQ(AudioClip::syntheses(), before + 1);
    // An empty clip is refused without being made.
    EXPECT_EQ(
        m.play(AudioClip::deferred("none", 1000, 0, [&made](auto&) { ++made; }), 1.0f, 1.0f, false),
        0u);
    EXPECT_EQ(made, 1);
}

TEST(MixerTest, PitchAndSampleRateChangeTheLength) {
    struct Case {
        int clip_rate;
        float pitch;
        int frames_heard;  // at an output rate of 1000
    };
    // Frames heard are samples * 1000 / (clip rate * pitch). 100 samples at rate 500 last 200
    // frames, and at rate 2000 and pitch 0.5 the two cancel out to 100.
    const Case cases[] = {{1000, 1.0f, 100}, {1000, 2.0f, 50}, {500, 1.0f, 200}, {2000, 0.5f, 100}};
    for (const auto& c : cases) {
        Mixer m(1000);
        m.play(constant(0.5f, 100, c.clip_rate), 1.0f, c.pitch, false);
        const auto out = mix(m, 400);
        int heard = 0;
        // The clip is never zero, so counting the nonzero frames measures its length.
        for (int f = 0; f < 400; ++f) heard += out[2 * f] != 0.0f;
        EXPECT_EQ(heard, c.frames_heard) << c.clip_rate << " Hz at pitch " << c.pitch;
    }
}

TEST(MixerTest, MasterVolumeScalesEverythingAndRampsWithoutClicks) {
    Mixer m(1000);
    m.play(constant(0.5f, 10000), 1.0f, 1.0f, true);
    mix(m, 20);  // the loop's fade-in
    m.set_master_volume(0.0f);
    const auto out = mix(m, 50);
    // About 5 ms to fall: never a jump, then silence.
    for (int f = 1; f < 50; ++f) EXPECT_LE(out[2 * f], out[2 * (f - 1)] + 1e-6f);
    // The first frame is still loud, so the volume did not drop at once.
    EXPECT_GT(out[0], 0.2f);
    EXPECT_EQ(out[2 * 49], 0.0f);
    m.set_master_volume(1.0f);
    const auto back = mix(m, 50);
    // The loop kept running while muted, so it is back at full level without being played again.
    EXPECT_NEAR(back[2 * 49], 0.5f, 1e-5f);
    EXPECT_EQ(m.master_volume(), 1.0f);
}

TEST(MixerTest, LoopsRunUntilStoppedAndStopFadesOut) {
    Mixer m(1000);
    // Ten samples heard for 500 frames means 50 times round.
    const auto id = m.play(constant(0.25f, 10), 1.0f, 1.0f, true);
    auto out = mix(m, 500);
    EXPECT_NEAR(out[2 * 499], 0.25f, 1e-6f);
    m.set(id, 0.5f, 1.0f);
    out = mix(m, 100);
    // 0.25 * 0.5. The last frame is checked, which leaves time for any ramp to finish.
    EXPECT_NEAR(out[2 * 99], 0.125f, 1e-6f);
    m.stop(id);
    out = mix(m, 100);
    // The fade is over well within 100 frames, and the voice is given up with it.
    EXPECT_EQ(out[2 * 99], 0.0f);
    EXPECT_EQ(m.voice_count(), 0);
}

TEST(MixerTest, ManyLoudVoicesStayWithinFullScale) {
    Mixer m(1000);
    for (int i = 0; i < Mixer::kMaxVoices + 8; ++i) m.play(constant(0.9f, 1000), 1.0f, 1.0f, false);
    EXPECT_EQ(m.voice_count(), Mixer::kMaxVoices);  // the oldest gave way
    const auto out = mix(m, 100);
    // The voices add up to far more than 1, so the limiter is at work on each frame. The lower
    // bound shows that it holds the sound near full scale rather than dropping it.
    for (float s : out) {
        EXPECT_LE(std::abs(s), 1.0f);
        EXPECT_GT(std::abs(s), 0.9f);
    }
    // Quiet sound passes the limiter untouched.
    Mixer q(1000);
    q.play(constant(0.3f, 10), 1.0f, 1.0f, false);
    EXPECT_FLOAT_EQ(mix(q, 1)[0], 0.3f);
}

// The clips are made ahead on a thread of their own while the game may play one already:
// whoever asks while it is being made waits for it, and it is made once.
TEST(AudioClipTest, AClipAskedForOnSeveralThreadsAtOnceIsMadeOnceAndWholeForEach) {
    // Atomic so that the count would still be right if several threads did run the maker.
    std::atomic<int> made{0};
    const AudioClipPtr clip = AudioClip::deferred("slow", 1000, 20000, [&made](auto& s) {
        ++made;
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::sin(0.001f * static_cast<float>(i));
    });
    // Sized before the threads start, and each asker writes only its own slots, so no lock is
    // needed; join() makes the results visible here.
    std::vector<const std::vector<float>*> seen(6);
    std::vector<std::size_t> sizes(6);
    std::vector<float> last(6);
    std::vector<std::thread> askers;
    for (std::size_t t = 0; t < seen.size(); ++t)
        askers.emplace_back([&, t] {
            seen[t] = &clip->samples();
            sizes[t] = seen[t]->size();
            last[t] = seen[t]->back();  // finished by the time the asker gets it
        });
    for (auto& a : askers) a.join();
    EXPECT_EQ(made.load(), 1);
    EXPECT_TRUE(clip->made());
    for (std::size_t t = 0; t < seen.size(); ++t) {
        // The same address for each asker: they share one buffer, not copies.
        EXPECT_EQ(seen[t], &clip->samples()) << "asker " << t;
        EXPECT_EQ(sizes[t], 20000u) << "asker " << t;
        // The last sample is the last one written, so a buffer handed out too early would differ
        // here.
        EXPECT_EQ(last[t], std::sin(0.001f * 19999.0f)) << "asker " << t;
    }
}

TEST(MixerTest, EmptyOrNullClipsAreNotVoices) {
    Mixer m(1000);
    // 0 is the id that stands for no voice.
    EXPECT_EQ(m.play(nullptr, 1.0f, 1.0f, false), 0u);
    EXPECT_EQ(m.play(constant(0.5f, 0), 1.0f, 1.0f, true), 0u);
    EXPECT_EQ(m.voice_count(), 0);
    // Index 7 is the right side of the fourth and last frame: with no voices the whole buffer is
    // still cleared.
    EXPECT_EQ(mix(m, 4)[7], 0.0f);
}

}  // namespace
}  // namespace ondrivel
