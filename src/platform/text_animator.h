#pragma once
// The text-animation package: a label that types itself out with a short pop-in.
//
// Sits on the object of the label it animates (or points at one). set_text_and_play() sets
// the text and plays the animation from its first action with no delay: the label pops in
// from `pop_start_scale` to full size over `pop_seconds` with a slight overshoot while the
// characters appear at `characters_per_second`. Runs on the real clock, so an animated
// banner still plays while the game is paused. Main thread only.

#include <string>

#include "platform/object.h"
#include "platform/ui.h"

namespace ondrivel {

class TextAnimator : public Behaviour<TextAnimator> {
  public:
    TextAnimator() : Behaviour(kUpdate) {}
    TextAnimator(const TextAnimator& o);
    Ref<Text> label;  // the Text on this object when unset
    float characters_per_second = 45.0f;
    float pop_seconds = 0.18f;
    float pop_start_scale = 0.6f;

    void set_text_and_play(const std::string& text);
    // Restarts the animation from its first action.
    void play();
    // Shows the whole text at full size now.
    void finish();
    bool playing() const { return playing_; }
    double elapsed() const { return elapsed_; }

    void awake() override;
    void update() override;
    void visit_refs(RefVisitor& v) override { v(label); }

  private:
    Text* target();
    void apply();
    double elapsed_ = 0.0;
    bool playing_ = false;
    Vec3 base_scale_{1.0f};
    bool have_base_ = false;
};

}  // namespace ondrivel
