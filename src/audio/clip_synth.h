#pragma once
// The game's sounds, made in code so that a fresh machine needs no sound files: "click",
// "pickup", "failure", "browse", "splash", "crash" and the loopable "engine". Deferred clips:
// their samples are made when first played aloud.

#include <vector>

#include "platform/audio.h"

namespace ondrivel {

std::vector<AudioClipPtr> synthesise_clips(int sample_rate = 44100);

}  // namespace ondrivel
