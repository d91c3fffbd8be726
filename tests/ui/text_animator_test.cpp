/*
 * Checks that a text animator types a label out by count while its object's scale pops from half
 * size to full. The fixture puts the label and the animator on one object with round timings, and
 * the tests step whole frames and read back the visible character count and local scale. A count
 * of -1 means the whole text shows, which is the state after the animation ends or is finished
 * early.
 */
#include "platform/text_animator.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include "ui_fixture.h"

namespace ondrivel {
namespace {

class TextAnimatorTest : public test::UiTest {
  protected:
    TextAnimatorTest() {
        GameObject& root = ui::canvas(*engine, "Canvas");
        banner = &ui::label(root, "Label", "", Vec2(0.5f), Vec2(0), Vec2(800, 80));
        label = banner->get_component<Text>();
        anim = &banner->add_component<TextAnimator>();
        // With 60 frames a second, this gives one character every two frames, and the pop below
        // lasts 12 frames.
        anim->characters_per_second = 30.0f;
        anim->pop_seconds = 0.2f;
        anim->pop_start_scale = 0.5f;
    }
    GameObject* banner;
    Text* label;
    TextAnimator* anim;
};

TEST_F(TextAnimatorTest, TypesOutAndPopsIn) {
    anim->set_text_and_play("Oops! Better luck next time Cap.");  // 32 characters
    EXPECT_EQ(label->text, "Oops! Better luck next time Cap.");
    EXPECT_EQ(label->visible_characters, 0);
    EXPECT_NEAR(banner->transform().local_scale().x, 0.5f, 1e-5f);
    frames(6);  // 0.1 s: 3 characters, part way through the pop
    EXPECT_EQ(label->visible_characters, 3);
    const float mid = banner->transform().local_scale().x;
    EXPECT_GT(mid, 0.5f);
    frames(6);  // 0.2 s: the pop is over, 6 characters
    EXPECT_EQ(label->visible_characters, 6);
    EXPECT_NEAR(banner->transform().local_scale().x, 1.0f, 1e-4f);
    EXPECT_TRUE(anim->playing());
    frames(54);  // 1.1 s: 33 characters' time, all shown
    EXPECT_FALSE(anim->playing());
    EXPECT_EQ(label->visible_characters, -1);
    EXPECT_EQ(banner->transform().local_scale(), Vec3(1.0f));
}

TEST_F(TextAnimatorTest, OvershootsSlightlyBeforeSettling) {
    anim->play();
    float top = 0.0f;
    // Twelve frames span the whole 0.2 s pop, so the peak can't be missed after the loop ends.
    for (int i = 0; i < 12; ++i) {
        frame();
        top = std::max(top, banner->transform().local_scale().x);
    }
    EXPECT_GT(top, 1.0f);
    EXPECT_LT(top, 1.1f);
}

TEST_F(TextAnimatorTest, PlayingAgainStartsFromTheFirstActionAndRunsWhilePaused) {
    anim->set_text_and_play("Hurry up Captain. You are out of fuel.");
    // 0.5 s shows 15 of 38 characters, so the replay below interrupts a text still being typed.
    frames(30);
    EXPECT_EQ(label->visible_characters, 15);
    engine->time().set_time_scale(0.0);  // a paused game still animates its banner
    anim->set_text_and_play("Please complete previous missions to unlock next ones.");
    EXPECT_EQ(label->visible_characters, 0);
    frames(10);
    EXPECT_EQ(label->visible_characters, 5);
    // No frame runs after this, so finish() itself must show the full text and restore the scale.
    anim->finish();
    EXPECT_EQ(label->visible_characters, -1);
    EXPECT_EQ(banner->transform().local_scale(), Vec3(1.0f));
}

TEST_F(TextAnimatorTest, SpawnedCopiesAnimateTheirOwnLabel) {
    Template t = engine->create_template("Warning");
    auto& child = engine->create_object("Label", t.get());
    auto& text = child.add_component<Text>();
    auto& a = t->add_component<TextAnimator>();
    // The reference points at the template's child; instantiate() must redirect it to the copy's
    // own child, or the text would land in the template.
    a.label = Ref<Text>(text);
    GameObject& copy = engine->instantiate(*t, Vec3(0), Quat(1, 0, 0, 0));
    copy.get_component<TextAnimator>()->set_text_and_play("copy");
    EXPECT_EQ(copy.child(0)->get_component<Text>()->text, "copy");
    EXPECT_EQ(text.text, "");
}

}  // namespace
}  // namespace ondrivel
