/*
 * Holds a sound's samples, either given up front or synthesised the first time they are asked for.
 * Both samples() calls go through make(), which runs the synth once under a lock and then marks
 * the clip as made, so later calls return early.
 */
#include <atomic>

#include "platform/audio.h"

namespace ondrivel {

namespace {
std::atomic<std::uint64_t> g_syntheses{0};
}

AudioClip::AudioClip(std::string n, int rate, std::vector<float> samples)
    : name(std::move(n)), sample_rate(rate), samples_(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::deferred(std::string n, int rate, std::size_t count,
                                               Synth synth) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(n);
    clip->sample_rate = rate;
    clip->count_ = count;
    clip->synth_ = std::move(synth);
    // With no synth there is nothing to make: the clip counts as made at once and its samples stay
    // empty, whatever the count.
    clip->made_.store(!clip->synth_, std::memory_order_release);
    return clip;
}

void AudioClip::make() const {
    if (made()) return;
    std::lock_guard lock(making_);
    if (made()) return;  // made meanwhile by whoever held the lock
    const Synth synth = std::move(synth_);
    synth_ = nullptr;
    samples_.assign(count_, 0.0f);
    ++g_syntheses;
    if (synth) synth(samples_);
    // Set last, because a thread that sees it true reads the samples without taking the lock.
    made_.store(true, std::memory_order_release);
}

const std::vector<float>& AudioClip::samples() const {
    make();
    return samples_;
}

std::vector<float>& AudioClip::samples() {
    make();
    return samples_;
}

std::uint64_t AudioClip::syntheses() {
    return g_syntheses.load();
}

}  // namespace ondrivel
