/*
 * Appends one record per call, copying the clip's name rather than keeping the clip.
 */
#include "audio/null_audio_device.h"

#include "platform/audio.h"

namespace ondrivel {

void NullAudioDevice::one_shot(const AudioClip& clip, float volume, float master, double time) {
    one_shots_.push_back({clip.name, volume, master, time});
}

}  // namespace ondrivel
