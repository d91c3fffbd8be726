#pragma once
// A small software mixer: voices of mono clips, resampled to the output rate with linear
// interpolation, summed to stereo float, scaled by the master volume and soft-limited.
//
// Thread: the main thread starts, changes and stops voices; the device's thread calls mix().
// One mutex guards the voice list; it is held only for the length of one buffer.

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio.h"

namespace ondrivel {

// A volume brought into 0..1; NaN is silence.
float clamp01(float v);

class Mixer {
  public:
    using Id = std::uint32_t;
    static constexpr int kMaxVoices = 32;

    explicit Mixer(int output_rate);

    // Volume 0..1; pitch scales the playback speed. The oldest one-shot gives way when all
    // voices are busy. Returns 0 for a null or empty clip.
    Id play(const AudioClipPtr& clip, float volume, float pitch, bool loop);
    void set(Id voice, float volume, float pitch);
    // Fades the voice out over a few milliseconds, so stopping never clicks.
    void stop(Id voice);
    void set_master_volume(float volume);
    float master_volume() const;

    // Device thread: fills `frames` interleaved stereo frames (left, right).
    void mix(float* out, int frames);

    int output_rate() const { return rate_; }
    int voice_count() const;

  private:
    struct Voice {
        Id id = 0;
        AudioClipPtr clip;
        double position = 0.0;  // in clip samples
        float volume = 1.0f;
        float pitch = 1.0f;
        float gain = 0.0f;  // ramps toward volume, to avoid clicks on changes
        bool loop = false;
        bool stopping = false;
    };
    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    float master_ = 1.0f;
    float master_gain_ = 1.0f;
    int rate_;
    Id next_id_ = 1;
};

}  // namespace ondrivel
