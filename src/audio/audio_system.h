#pragma once
// The Audio service: owns the mixer, the device and the synthesised clips, and installs
// itself on the engine (remove it, by destroying it, before the engine goes). Main thread.

#include <memory>
#include <thread>
#include <unordered_map>
#include <vector>

#include "audio/audio_device.h"
#include "audio/mixer.h"
#include "platform/audio.h"

namespace ondrivel {

class AudioSystem : public Audio {
  public:
    AudioSystem(Engine& engine, std::unique_ptr<AudioDevice> device);
    ~AudioSystem() override;
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    float master_volume() const override { return master_; }
    void set_master_volume(float volume) override;
    // The player's own levels (0..1), under the game's master volume: `master` scales all that
    // is heard, `effects` the one-shots on top. The game's master volume stays as it set it.
    void set_player_volumes(float master, float effects);
    // What the mixer multiplies everything by: the game's master volume times the player's.
    float heard_master_volume() const { return master_ * player_master_; }
    float player_effects_volume() const { return player_effects_; }
    void play_one_shot(const AudioClipPtr& clip, float volume) override;
    VoiceId start_loop(const AudioClipPtr& clip, float volume, float pitch) override;
    void set_loop(VoiceId voice, float volume, float pitch) override;
    void stop_loop(VoiceId voice) override;
    void set_paused(bool paused) override { device_->set_paused(paused); }
    AudioClipPtr clip(const std::string& name) const override;

    struct Loop {
        AudioClipPtr clip;
        float volume = 0.0f;
        float pitch = 1.0f;
        Mixer::Id mixer_voice = 0;
    };
    // Loops playing now (also headless, where nothing is heard).
    const Loop* loop(VoiceId voice) const;
    std::size_t loop_count() const { return loops_.size(); }
    AudioDevice& device() { return *device_; }
    Mixer& mixer() { return mixer_; }

  private:
    Engine& engine_;
    std::unique_ptr<AudioDevice> device_;
    Mixer mixer_;
    float master_ = 1.0f;
    float player_master_ = 1.0f;
    float player_effects_ = 1.0f;
    std::unordered_map<std::string, AudioClipPtr> clips_;
    std::unordered_map<VoiceId, Loop> loops_;
    VoiceId next_loop_ = 1;
    std::thread maker_;  // makes the clips' samples ahead when they will be heard
};

// The sound card when `want_sound` (opening while the game goes on; if it fails, the log says
// why and the game plays silently), else the null device.
std::unique_ptr<AudioDevice> open_audio_device(bool want_sound, Log& log);

}  // namespace ondrivel
