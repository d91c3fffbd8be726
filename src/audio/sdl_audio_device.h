#pragma once
// The sound card through SDL: 48 kHz stereo float, a callback on SDL's audio thread that pulls
// from the mixer. Opening fails cleanly on machines without sound (CI, Xvfb).

#include <cstdint>
#include <string>

#include "audio/audio_device.h"

namespace ondrivel {

class SdlAudioDevice : public AudioDevice {
  public:
    SdlAudioDevice() = default;
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // False with a reason when no device could be opened.
    bool open(std::string& error);

    int sample_rate() const override { return rate_; }
    void start(Mixer& mixer) override;
    void stop() override;
    bool plays_sound() const override { return device_ != 0; }
    void set_paused(bool paused) override;

  private:
    static void callback(void* self, std::uint8_t* stream, int bytes);
    std::uint32_t device_ = 0;
    int rate_ = 48000;
    Mixer* mixer_ = nullptr;
    bool subsystem_ = false;
};

}  // namespace ondrivel
