/*
 * Stands in for a sound card by keeping a list instead of playing: start() and stop() do nothing,
 * so the mixer is never pulled from here, and one_shot() records add up in call order until
 * clear().
 */
#pragma once
// The headless device: plays nothing and records every one-shot for tests and scripts.

#include <string>
#include <vector>

#include "audio/audio_device.h"

namespace ondrivel {

class NullAudioDevice : public AudioDevice {
  public:
    struct OneShot {
        std::string clip;
        float volume = 0.0f;
        float master_volume = 0.0f;
        double time = 0.0;
    };

    int sample_rate() const override { return 44100; }
    void start(Mixer&) override {}
    void stop() override {}
    bool plays_sound() const override { return false; }
    // Only remembered: one-shots are recorded while paused too.
    void set_paused(bool paused) override { paused_ = paused; }
    bool paused() const { return paused_; }
    void one_shot(const AudioClip& clip, float volume, float master, double time) override;

    // A reference to the live list, so later one-shots and clear() show through it.
    const std::vector<OneShot>& one_shots() const { return one_shots_; }
    void clear() { one_shots_.clear(); }

  private:
    std::vector<OneShot> one_shots_;
    bool paused_ = false;
};

}  // namespace ondrivel
