/*
 * Reveals a label character by character while its scale pops up to full size. play() restarts the
 * clock, update() advances it, and apply() works out both effects afresh from elapsed_ and writes
 * them to the label. finish() jumps to the end state, which apply() also reaches by itself when
 * both effects are done.
 */
#include "platform/text_animator.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>

namespace ondrivel {

namespace {

// Overshoots a little past 1 before settling: the pop.
float ease_out_back(float t) {
    // Gives 0 at t = 0, about 1.09 at 0.5 and 1 at t = 1.
    constexpr float c1 = 1.70158f, c3 = c1 + 1.0f;
    const float u = t - 1.0f;
    return 1.0f + c3 * u * u * u + c1 * u * u;
}

}  // namespace

// Copies the settings only; the clock and the base scale are not taken from the source.
TextAnimator::TextAnimator(const TextAnimator& o)
    : Behaviour(o),
      label(o.label),
      characters_per_second(o.characters_per_second),
      pop_seconds(o.pop_seconds),
      pop_start_scale(o.pop_start_scale) {}

// The resting scale must be read before the first pop changes it. have_base_ lets play() and
// finish() do this when they are called before awake().
void TextAnimator::awake() {
    base_scale_ = target() ? target()->game_object().transform().local_scale() : Vec3(1.0f);
    have_base_ = true;
}

Text* TextAnimator::target() {
    if (Text* t = label.get()) return t;
    return game_object().get_component<Text>();
}

void TextAnimator::set_text_and_play(const std::string& text) {
    if (Text* t = target()) t->text = text;
    play();
}

void TextAnimator::play() {
    if (!have_base_) awake();
    elapsed_ = 0.0;
    playing_ = true;
    // Applied at once, so the full text doesn't show until the next update.
    apply();
}

void TextAnimator::finish() {
    if (!have_base_) awake();
    playing_ = false;
    apply();
}

void TextAnimator::update() {
    if (!playing_) return;
    // Real time, capped like a game frame so a stall does not skip the whole reveal.
    elapsed_ += std::min(time().unscaled_delta_time(), Time::kMaxFrameTime);
    apply();
}

void TextAnimator::apply() {
    Text* t = target();
    if (!t) return;
    Transform& tr = t->game_object().transform();
    if (!playing_) {
        t->visible_characters = -1;
        tr.set_local_scale(base_scale_);
        return;
    }
    const double cps = std::max(characters_per_second, 0.0f);
    // Characters, not bytes: the label counts code points.
    const auto total =
        static_cast<double>(std::count_if(t->text.begin(), t->text.end(), [](char c) {
            return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        }));
    // The small addition guards the floor against rounding: 0.29 * 100 comes out just under 29 and
    // would show 28. With a speed of 0 the whole text shows at once.
    const double shown = cps > 0.0 ? std::floor(elapsed_ * cps + 1e-9) : total;
    const float pop =
        pop_seconds > 0.0f ? std::min(1.0f, static_cast<float>(elapsed_) / pop_seconds) : 1.0f;
    const float s = pop_start_scale + (1.0f - pop_start_scale) * ease_out_back(pop);
    tr.set_local_scale(base_scale_ * s);
    if (shown >= total && pop >= 1.0f) {
        playing_ = false;
        t->visible_characters = -1;
        tr.set_local_scale(base_scale_);
        return;
    }
    // The text may finish before the pop; -1 then shows everything while the scale settles.
    t->visible_characters = shown >= total ? -1 : static_cast<int>(shown);
}

}  // namespace ondrivel
