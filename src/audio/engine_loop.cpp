/*
 * Keeps one looping sound in step with a throttle, read from an input axis or a plain field.
 * Enabling starts the loop, each update eases a level towards the throttle and derives pitch and
 * volume from it, and disabling stops it.
 */
#include <algorithm>
#include <cmath>

#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/time.h"

namespace ondrivel {

// `voice_` is left out on purpose: sharing it, the copy would stop the original's loop when
// disabled.
EngineLoop::EngineLoop(const EngineLoop& o)
    : Behaviour(o),
      clip(o.clip),
      throttle_axis(o.throttle_axis),
      throttle(o.throttle),
      idle_pitch(o.idle_pitch),
      full_pitch(o.full_pitch),
      idle_volume(o.idle_volume),
      full_volume(o.full_volume),
      response(o.response) {}

float EngineLoop::target() const {
    if (throttle_axis.empty()) return std::clamp(throttle, 0.0f, 1.0f);
    // Maps an axis of -1..1 to 0..1, so a centred stick gives half throttle.
    return std::clamp((input().axis(throttle_axis) + 1.0f) * 0.5f, 0.0f, 1.0f);
}

void EngineLoop::on_enable() {
    Audio* audio = engine().service<Audio>();
    if (!audio || voice_) return;
    AudioClipPtr c = clip ? clip : audio->clip("engine");
    // Starts at the target, with no spooling up from idle.
    level_ = target();
    pitch_ = idle_pitch + (full_pitch - idle_pitch) * level_;
    voice_ = audio->start_loop(c, idle_volume + (full_volume - idle_volume) * level_, pitch_);
}

void EngineLoop::on_disable() {
    if (!voice_) return;
    if (Audio* audio = engine().service<Audio>()) audio->stop_loop(voice_);
    voice_ = 0;
}

void EngineLoop::update() {
    if (!voice_) return;
    Audio* audio = engine().service<Audio>();
    if (!audio) return;
    // Eased, as an engine spools up and down rather than jumping.
    const float dt = static_cast<float>(time().delta_time());
    // The exponential makes the easing independent of frame rate: with response 2, a step of 0.5 s
    // covers about 63% of the gap, as do two of 0.25 s.
    const float k = 1.0f - std::exp(-response * dt);
    level_ += (target() - level_) * k;
    pitch_ = idle_pitch + (full_pitch - idle_pitch) * level_;
    audio->set_loop(voice_, idle_volume + (full_volume - idle_volume) * level_, pitch_);
}

}  // namespace ondrivel
