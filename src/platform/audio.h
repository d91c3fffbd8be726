#pragma once
// Sound as the game sees it: clips, one-shots through an audio source, one master volume for
// the process (the listener's volume) and looping voices such as the engine's drone.
//
// Ownership: the Audio service is installed on the engine by whoever runs it (the window
// opens a sound device, headless runs a null device that records every one-shot); clips are
// shared, immutable once made. Main thread only: the device mixes on its own thread behind
// the service. The master volume applies when sound is mixed, so muting also silences sounds
// already playing, and it stays until set again (scene loads keep it).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/component.h"

namespace ondrivel {

// Mono samples (-1..1) at `sample_rate` per second.
//
// A clip made in code can be deferred: its length is known at once and its samples are made
// the first time they are needed (a sound card plays it, or samples() is asked), so a run
// that plays nothing aloud, as headless ones, never makes them. Make such a clip ready before
// another thread reads its samples; the mixer does so as it starts a voice.
struct AudioClip {
    using Synth = std::function<void(std::vector<float>&)>;  // fills the sized samples

    std::string name;
    int sample_rate = 44100;

    AudioClip() = default;
    AudioClip(std::string n, int rate, std::vector<float> samples);
    // `count` samples that `synth` fills (given them as zeros) when first needed.
    static std::shared_ptr<AudioClip> deferred(std::string n, int rate, std::size_t count,
                                               Synth synth);

    // Made first if deferred; a clip may be made on one thread while another asks for it,
    // which then waits for it.
    const std::vector<float>& samples() const;
    std::vector<float>& samples();
    std::size_t size() const { return made() ? samples_.size() : count_; }
    bool empty() const { return size() == 0; }
    // False while a deferred clip's samples are still to be made.
    bool made() const { return made_.load(std::memory_order_acquire); }
    double seconds() const {
        return sample_rate > 0 ? static_cast<double>(size()) / sample_rate : 0.0;
    }

    // Deferred clips whose samples were made in this process; a silent run makes none.
    static std::uint64_t syntheses();

  private:
    void make() const;
    // Mutable: making the samples on first need happens behind const readers.
    mutable std::vector<float> samples_;
    mutable Synth synth_;
    mutable std::mutex making_;
    mutable std::atomic<bool> made_{true};
    std::size_t count_ = 0;
};
using AudioClipPtr = std::shared_ptr<const AudioClip>;

class Audio {
  public:
    using VoiceId = std::uint32_t;  // 0 is never a voice

    virtual ~Audio() = default;
    virtual float master_volume() const = 0;
    // Clamped to 0..1.
    virtual void set_master_volume(float volume) = 0;
    // Plays the whole clip once at `volume` (0..1, louder values are clamped); null clips are
    // ignored.
    virtual void play_one_shot(const AudioClipPtr& clip, float volume) = 0;
    // A voice that repeats the clip until stopped; pitch 1 plays it as recorded, 2 an octave up.
    virtual VoiceId start_loop(const AudioClipPtr& clip, float volume, float pitch) = 0;
    virtual void set_loop(VoiceId voice, float volume, float pitch) = 0;
    virtual void stop_loop(VoiceId voice) = 0;
    // Silences the sound card as a whole (the window is in the background) without touching the
    // master volume or any voice; unpausing carries on where it stopped.
    virtual void set_paused(bool paused) = 0;
    // The clips made at start-up: "click", "pickup", "failure", "browse", "splash", "engine";
    // null for any other name.
    virtual AudioClipPtr clip(const std::string& name) const = 0;
};

// Plays one-shots for its object, like a speaker placed in the scene. Without an Audio
// service installed it stays silent.
class AudioSource : public Behaviour<AudioSource> {
  public:
    float volume = 1.0f;  // multiplies every one-shot's volume
    void play_one_shot(const AudioClipPtr& clip, float volume_scale = 1.0f);
};

// The engine drone of an aeroplane: a looping voice while active, its pitch and loudness
// following the throttle. The throttle is the virtual axis `throttle_axis` (-1..1, read each
// frame) unless that is empty, when code sets `throttle` (0..1) itself.
class EngineLoop : public Behaviour<EngineLoop> {
  public:
    EngineLoop() : Behaviour(kUpdate) {}
    EngineLoop(const EngineLoop& o);
    AudioClipPtr clip;  // the service's "engine" clip when null
    std::string throttle_axis = "Vertical";
    float throttle = 0.0f;
    float idle_pitch = 0.7f;
    float full_pitch = 1.6f;
    float idle_volume = 0.25f;
    float full_volume = 0.6f;
    float response = 2.5f;  // how fast the sound follows, per second

    float pitch() const { return pitch_; }
    Audio::VoiceId voice() const { return voice_; }

    void on_enable() override;
    void on_disable() override;
    void update() override;

  private:
    float target() const;
    Audio::VoiceId voice_ = 0;
    float level_ = 0.0f;
    float pitch_ = 0.0f;
};

}  // namespace ondrivel
