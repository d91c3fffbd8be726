/*
 * Sums the playing voices into interleaved stereo, the same signal on both sides. Callers change
 * the voice list and its target levels under a mutex; mix() takes the same mutex, resamples each
 * clip, moves the gains toward their targets and drops finished voices. The master level and the
 * limiter come last, on the sum.
 */
#include "audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace ondrivel {

namespace {

// Passes ordinary levels untouched and bends peaks smoothly toward 1, so many loud voices at
// once distort gently instead of clipping hard.
float limit(float x) {
    constexpr float knee = 0.8f;
    const float a = std::abs(x);
    if (a <= knee) return x;
    // The tanh has slope 1 at the knee, so the curve joins without a corner and never exceeds 1:
    // an input of 1.0 gives about 0.95.
    const float bent = knee + (1.0f - knee) * std::tanh((a - knee) / (1.0f - knee));
    return x < 0.0f ? -bent : bent;
}

}  // namespace

float clamp01(float v) {
    // NaN is caught first because std::clamp would return it unchanged.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

Mixer::Mixer(int output_rate) : rate_(std::max(output_rate, 1)) {
    voices_.reserve(kMaxVoices);
}

Mixer::Id Mixer::play(const AudioClipPtr& clip, float volume, float pitch, bool loop) {
    if (!clip || clip->empty() || clip->sample_rate <= 0) return 0;
    clip->samples();  // made here, on the caller's thread, before the device's thread reads them
    std::lock_guard lock(mutex_);
    if (static_cast<int>(voices_.size()) >= kMaxVoices) {
        // Voices stay in starting order, so the first one that does not loop is the oldest
        // one-shot, and it gives way. If loops fill the list, the new sound is refused with 0.
        auto oldest =
            std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
        if (oldest == voices_.end()) return 0;
        voices_.erase(oldest);
    }
    Voice v;
    v.id = next_id_++;
    // Zero is skipped when the counter wraps, since play() returns it for "no voice".
    if (next_id_ == 0) next_id_ = 1;
    v.clip = clip;
    v.volume = clamp01(volume);
    v.pitch = std::max(pitch, 0.01f);
    v.loop = loop;
    // One-shots start at full level (their attack is in the clip); loops fade in.
    v.gain = loop ? 0.0f : v.volume;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

void Mixer::set(Id id, float volume, float pitch) {
    std::lock_guard lock(mutex_);
    for (auto& v : voices_)
        if (v.id == id) {
            v.volume = clamp01(volume);
            v.pitch = std::max(pitch, 0.01f);
        }
}

void Mixer::stop(Id id) {
    std::lock_guard lock(mutex_);
    // Only marked here; mix() fades the voice to silence before removing it, which avoids a click.
    for (auto& v : voices_)
        if (v.id == id) v.stopping = true;
}

void Mixer::set_master_volume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = clamp01(volume);
}

float Mixer::master_volume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

int Mixer::voice_count() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(voices_.size());
}

void Mixer::mix(float* out, int frames) {
    std::fill(out, out + static_cast<std::size_t>(frames) * 2, 0.0f);
    if (frames <= 0) return;
    std::lock_guard lock(mutex_);
    // Gain changes take about 5 ms.
    const float ramp = 1.0f / (0.005f * static_cast<float>(rate_));
    for (auto& v : voices_) {
        const auto& s = v.clip->samples();
        const double n = static_cast<double>(s.size());
        // Clip samples to advance per output frame: a 44100 Hz clip at pitch 1 on a 48000 Hz
        // output moves 0.91875.
        const double step = static_cast<double>(v.clip->sample_rate) / rate_ * v.pitch;
        const float target = v.stopping ? 0.0f : v.volume;
        for (int f = 0; f < frames; ++f) {
            if (v.position >= n) {
                if (!v.loop) break;
                // Keeps the overshoot, so the loop stays in step: position 44100.5 in a clip of
                // 44100 samples becomes 0.5.
                v.position = std::fmod(v.position, n);
            }
            const auto i = static_cast<std::size_t>(v.position);
            const float frac = static_cast<float>(v.position - static_cast<double>(i));
            std::size_t j = i + 1;
            // Past the last sample, a one-shot blends toward silence and a loop toward its first
            // sample.
            float next = 0.0f;
            if (j < s.size())
                next = s[j];
            else if (v.loop)
                next = s[0];
            const float sample = s[i] + (next - s[i]) * frac;
            // At 48000 Hz a full swing takes 240 frames. The min and max land exactly on the
            // target, so a stopping voice does reach 0 and can be removed.
            if (v.gain < target)
                v.gain = std::min(target, v.gain + ramp);
            else if (v.gain > target)
                v.gain = std::max(target, v.gain - ramp);
            out[2 * f] += sample * v.gain;
            out[2 * f + 1] += sample * v.gain;
            v.position += step;
        }
    }
    // Removal keeps the order of the remaining voices, which play() relies on to find the oldest.
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) {
                                     const bool ended =
                                         !v.loop &&
                                         v.position >= static_cast<double>(v.clip->size());
                                     return ended || (v.stopping && v.gain <= 0.0f);
                                 }),
                  voices_.end());
    for (int f = 0; f < frames; ++f) {
        if (master_gain_ < master_)
            master_gain_ = std::min(master_, master_gain_ + ramp);
        else if (master_gain_ > master_)
            master_gain_ = std::max(master_, master_gain_ - ramp);
        // Limited after the master gain, so lowering the master also brings loud sums back under
        // the knee.
        out[2 * f] = limit(out[2 * f] * master_gain_);
        out[2 * f + 1] = limit(out[2 * f + 1] * master_gain_);
    }
}

}  // namespace ondrivel
