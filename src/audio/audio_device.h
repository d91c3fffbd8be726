#pragma once
// Where the mixed sound goes: a sound card (SDL) in windowed runs, nowhere headless.

#include <string>

namespace ondrivel {

class Mixer;
struct AudioClip;

class AudioDevice {
  public:
    virtual ~AudioDevice() = default;
    virtual int sample_rate() const = 0;
    // Starts pulling sound from `mixer` on the device's own thread; the mixer must outlive
    // stop(). Devices that play nothing leave the mixer alone.
    virtual void start(Mixer& mixer) = 0;
    virtual void stop() = 0;
    virtual bool plays_sound() const = 0;
    virtual void set_paused(bool paused) = 0;
    // Told of every one-shot, with the master volume in force as it starts (`time` in game
    // seconds).
    virtual void one_shot(const AudioClip& /*clip*/, float /*volume*/, float /*master*/,
                          double /*time*/) {}
};

}  // namespace ondrivel
