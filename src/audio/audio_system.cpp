/*
 * Stands between the game's sound calls and the mixer. Loops are kept in a table under ids of
 * their own, so the game can start, change and stop them the same way with or without a sound
 * card; only when the device plays sound does a loop also hold a mixer voice. One-shots are passed
 * on and not remembered.
 */
#include "audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "audio/clip_synth.h"
#include "audio/null_audio_device.h"
#include "audio/sdl_audio_device.h"
#include "platform/engine.h"
#include "platform/time.h"

namespace ondrivel {

// `mixer_` takes its rate from `device_`, so `device_` must stay declared before it. A null device
// is replaced by the silent one, and `device_` is never null afterwards.
AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioDevice> device)
    : engine_(engine),
      device_(device ? std::move(device) : std::make_unique<NullAudioDevice>()),
      mixer_(device_->sample_rate()) {
    const std::vector<AudioClipPtr> clips = synthesise_clips();
    for (auto& c : clips) clips_[c->name] = c;
    if (device_->plays_sound()) {
        device_->start(mixer_);
        // Made on a thread of their own while the game starts (the engine's drone is tens of
        // milliseconds of sines), so the first scene seldom waits for a sound it starts.
        try {
            // The thread captures its own copy of the list, so it never touches `clips_`.
            maker_ = std::thread([clips] {
                for (const auto& c : clips) c->samples();
            });
        } catch (const std::system_error&) {
            // Each is made when first played instead.
        }
    }
    engine_.set_service<Audio>(this);
}

// Join first, since destroying a joinable std::thread ends the program. The device stops here
// because `mixer_`, declared later, is destroyed before `device_` and must no longer be pulled
// from.
AudioSystem::~AudioSystem() {
    if (engine_.service<Audio>() == this) engine_.set_service<Audio>(nullptr);
    if (maker_.joinable()) maker_.join();
    device_->stop();
}

void AudioSystem::set_master_volume(float volume) {
    master_ = clamp01(volume);
    // With the game at 0.5 and the player at 0.8, the mixer gets 0.4.
    mixer_.set_master_volume(heard_master_volume());
}

void AudioSystem::set_player_volumes(float master, float effects) {
    player_master_ = clamp01(master);
    player_effects_ = clamp01(effects);
    mixer_.set_master_volume(heard_master_volume());
}

void AudioSystem::play_one_shot(const AudioClipPtr& clip, float volume) {
    if (!clip) return;
    volume = clamp01(volume);
    // The device hears of the one-shot even when it plays nothing, with the volume before the
    // player's effects level is applied.
    device_->one_shot(*clip, volume, master_, engine_.time().time());
    if (device_->plays_sound()) mixer_.play(clip, volume * player_effects_, 1.0f, false);
}

Audio::VoiceId AudioSystem::start_loop(const AudioClipPtr& clip, float volume, float pitch) {
    // 0 means no loop: ids start at 1.
    if (!clip || clip->empty()) return 0;
    Loop l{clip, clamp01(volume), std::max(pitch, 0.01f), 0};
    if (device_->plays_sound()) l.mixer_voice = mixer_.play(clip, l.volume, l.pitch, true);
    const VoiceId id = next_loop_++;
    loops_[id] = l;
    return id;
}

void AudioSystem::set_loop(VoiceId voice, float volume, float pitch) {
    auto it = loops_.find(voice);
    if (it == loops_.end()) return;
    it->second.volume = clamp01(volume);
    it->second.pitch = std::max(pitch, 0.01f);
    // 0 when the loop was started without sound; its new values are still recorded above.
    if (it->second.mixer_voice)
        mixer_.set(it->second.mixer_voice, it->second.volume, it->second.pitch);
}

void AudioSystem::stop_loop(VoiceId voice) {
    auto it = loops_.find(voice);
    if (it == loops_.end()) return;
    if (it->second.mixer_voice) mixer_.stop(it->second.mixer_voice);
    loops_.erase(it);
}

AudioClipPtr AudioSystem::clip(const std::string& name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

const AudioSystem::Loop* AudioSystem::loop(VoiceId voice) const {
    auto it = loops_.find(voice);
    return it == loops_.end() ? nullptr : &it->second;
}

std::unique_ptr<AudioDevice> open_audio_device(bool want_sound, Log& log) {
    if (!want_sound) return std::make_unique<NullAudioDevice>();
    auto sdl = std::make_unique<SdlAudioDevice>();
    sdl->open_in_background(log);
    return sdl;
}

}  // namespace ondrivel
