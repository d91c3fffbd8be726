#include "audio/sdl_audio_device.h"

#include <SDL.h>

#include <cstring>

#include "audio/mixer.h"

namespace ondrivel {

SdlAudioDevice::~SdlAudioDevice() {
    stop();
}

bool SdlAudioDevice::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    subsystem_ = true;
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 11 ms: low latency for clicks without starving the card
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        error = std::string("no sound device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
        return false;
    }
    rate_ = have.freq;
    return true;
}

void SdlAudioDevice::start(Mixer& mixer) {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    mixer_ = &mixer;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioDevice::set_paused(bool paused) {
    if (device_ != 0 && mixer_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

void SdlAudioDevice::stop() {
    if (device_ != 0) {
        SDL_CloseAudioDevice(device_);  // waits for a running callback to return
        device_ = 0;
    }
    mixer_ = nullptr;
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
}

void SdlAudioDevice::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* dev = static_cast<SdlAudioDevice*>(self);
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    if (dev->mixer_)
        dev->mixer_->mix(reinterpret_cast<float*>(stream), frames);
    else
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
}

}  // namespace ondrivel
