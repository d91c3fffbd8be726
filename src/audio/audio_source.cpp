/*
 * Plays a one-shot at the source's volume times the caller's scale, if there is an Audio service.
 */
#include "platform/audio.h"
#include "platform/engine.h"

namespace ondrivel {

void AudioSource::play_one_shot(const AudioClipPtr& clip, float volume_scale) {
    if (auto* audio = engine().service<Audio>()) audio->play_one_shot(clip, volume * volume_scale);
}

}  // namespace ondrivel
