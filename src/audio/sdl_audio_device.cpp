/*
 * Opens the sound card on an SDL thread and feeds it from whichever mixer start() last set.
 * Opening and start() may finish in either order: both end in resume_locked(), so the later one
 * sets the sound going. mutex_ guards the state shared by the caller and the opening thread, while
 * the audio callback reads only the atomic mixer pointer. stop() joins the opener, closes the
 * device and returns to Closed, from which the device can be opened again.
 */
#include "audio/sdl_audio_device.h"

#include <SDL.h>

#include <cstring>

#include "audio/mixer.h"
#include "engine/lazy_library.h"
#include "platform/log.h"

namespace ondrivel {

SdlAudioDevice::~SdlAudioDevice() {
    stop();
}

void SdlAudioDevice::open_in_background(Log& log) {
    {
        std::lock_guard lock(mutex_);
        // A second call, even after a failed opening, does nothing until stop() has set the state
        // back to Closed.
        if (state_ != State::Closed) return;
        state_ = State::Opening;
        log_ = &log;
        // Without SDL there is no thread to be had either; open_now says why.
        std::string unused;
        if (lazy_load(lazy_sdl2, unused))
            opener_ = SDL_CreateThread(&SdlAudioDevice::open_thread, "ondrivel-audio", this);
        if (opener_) return;
    }
    // Called after the lock is released, since open_thread() takes mutex_ itself and it is not
    // recursive.
    open_thread(this);  // no thread to be had: open it here
}

int SdlAudioDevice::open_thread(void* self) {
    auto* dev = static_cast<SdlAudioDevice*>(self);
    std::string error;
    const bool opened = dev->open_now(error);
    {
        std::lock_guard lock(dev->mutex_);
        dev->state_ = opened ? State::Open : State::Failed;
        // SDL opens devices paused, so a mixer given while the device was opening is not heard
        // until this call.
        if (opened) dev->resume_locked();
    }
    if (!opened) dev->log_->warn("audio: " + error + "; playing silently");
    return 0;
}

// Call without mutex_ held: the opening thread needs it to finish, so waiting under it would
// deadlock.
void SdlAudioDevice::join_opener() {
    if (!opener_) return;
    SDL_WaitThread(opener_, nullptr);
    opener_ = nullptr;
}

bool SdlAudioDevice::open_now(std::string& error) {
    if (!lazy_load(lazy_sdl2, error)) {
        error = "no sound: " + error;
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 512;  // about 11 ms: low latency for clicks without starving the card
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // The mixer's rate is fixed before the card is found: SDL converts to what the card takes.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        error = std::string("no sound device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // Taken only now, so start(), set_paused() and plays_sound() do not wait while SDL looks for
    // the card.
    std::lock_guard lock(mutex_);
    subsystem_ = true;
    device_ = id;
    return true;
}

bool SdlAudioDevice::wait_until_open() {
    join_opener();
    std::lock_guard lock(mutex_);
    return state_ == State::Open;
}

void SdlAudioDevice::resume_locked() {
    if (state_ == State::Open && mixer_.load() && !paused_) SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioDevice::start(Mixer& mixer) {
    std::lock_guard lock(mutex_);
    // Holding SDL's device lock keeps the callback from running during the swap, so once start()
    // returns no callback is still mixing from the previous mixer.
    if (state_ == State::Open) SDL_LockAudioDevice(device_);
    mixer_.store(&mixer);
    if (state_ == State::Open) SDL_UnlockAudioDevice(device_);
    resume_locked();
}

void SdlAudioDevice::set_paused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
    if (state_ != State::Open || !mixer_.load()) return;
    if (paused)
        SDL_PauseAudioDevice(device_, 1);
    else
        resume_locked();
}

bool SdlAudioDevice::plays_sound() const {
    std::lock_guard lock(mutex_);
    return state_ == State::Opening || state_ == State::Open;
}

void SdlAudioDevice::stop() {
    // A device still being opened is let finish first: SDL cannot be stopped halfway.
    join_opener();
    std::lock_guard lock(mutex_);
    if (device_ != 0) {
        // The callback must not take mutex_, which is held during this wait.
        SDL_CloseAudioDevice(device_);  // waits for a running callback to return
        device_ = 0;
    }
    mixer_.store(nullptr);
    if (subsystem_) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        subsystem_ = false;
    }
    state_ = State::Closed;
}

void SdlAudioDevice::callback(void* self, std::uint8_t* stream, int bytes) {
    auto* dev = static_cast<SdlAudioDevice*>(self);
    // A frame is two floats, 8 bytes, so a 4096-byte buffer holds 512 frames.
    const int frames = bytes / static_cast<int>(2 * sizeof(float));
    if (Mixer* mixer = dev->mixer_.load())
        mixer->mix(reinterpret_cast<float*>(stream), frames);
    else
        std::memset(stream, 0, static_cast<std::size_t>(bytes));
}

}  // namespace ondrivel
