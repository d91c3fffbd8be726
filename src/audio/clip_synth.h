#pragma once
// The game's sounds, made at start-up so that a fresh machine needs no sound files:
// "click", "pickup", "failure", "browse", "splash" and the loopable "engine".

#include <vector>

#include "platform/audio.h"

namespace ondrivel {

std::vector<AudioClipPtr> synthesise_clips(int sample_rate = 44100);

}  // namespace ondrivel
