#pragma once
// The sound card through SDL: 48 kHz stereo float (SDL converts if the card wants another
// rate), a callback on SDL's audio thread that pulls from the mixer. Opening fails cleanly on
// machines without sound (CI, Xvfb).
//
// Finding the card can take a tenth of a second or more (SDL waits for its device watcher's
// first look, longer when there is no card), so the device opens on a thread of its own while
// the game starts: sound begins once it is open. Until then it counts as playing, so voices
// started meanwhile are heard from that moment; a device that fails to open falls silent.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "audio/audio_device.h"

struct SDL_Thread;

namespace ondrivel {

class Log;

class SdlAudioDevice : public AudioDevice {
  public:
    static constexpr int kRate = 48000;

    SdlAudioDevice() = default;
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Starts opening the device and returns at once; a failure is logged to `log` (which must
    // outlive the device) and leaves the device silent.
    void open_in_background(Log& log);
    // Waits until opening has succeeded or failed; true when the device is open.
    bool wait_until_open();

    int sample_rate() const override { return kRate; }
    void start(Mixer& mixer) override;
    void stop() override;
    bool plays_sound() const override;
    void set_paused(bool paused) override;

  private:
    enum class State { Closed, Opening, Open, Failed };
    // The opening thread's work: false with the reason in `error`.
    bool open_now(std::string& error);
    // The thread itself: an SDL thread, whose per-thread error text SDL frees when it ends.
    static int open_thread(void* self);
    void join_opener();
    // With mutex_ held: lets SDL pull from the mixer, unless paused.
    void resume_locked();
    static void callback(void* self, std::uint8_t* stream, int bytes);

    mutable std::mutex mutex_;
    State state_ = State::Closed;
    SDL_Thread* opener_ = nullptr;
    Log* log_ = nullptr;
    std::uint32_t device_ = 0;
    bool subsystem_ = false;
    bool paused_ = false;
    std::atomic<Mixer*> mixer_{nullptr};
};

}  // namespace ondrivel
