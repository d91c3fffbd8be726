/*
 * Checks the texture scroll and alpha pulse worked out from the game clock, and the switch all
 * surfaces share. offset_at is first tested alone as a function of time; the other tests give
 * surfaces a material, run the game for some seconds and read the material back. A single surface
 * without a material turns the switch off for the others, later ones included.
 */
#include "ambience/MovingWaterSingleton.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/time.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

using test::EngineTest;

class MovingWaterTest : public EngineTest {
  protected:
    MovingWaterSingleton& water(MaterialPtr material) {
        auto& o = engine->create_object("Water");
        auto& w = o.add_component<MovingWaterSingleton>();
        // Set after add_component on an active object, so the component must not check for its
        // material before the first frame.
        w.m_SelfMaterial = std::move(material);
        return w;
    }
    static MaterialPtr material(Vec4 colour = Vec4(0.2f, 0.4f, 0.8f, 0.85f)) {
        auto m = std::make_shared<Material>();
        m->colour = colour;
        return m;
    }
};

TEST_F(MovingWaterTest, OffsetFollowsBothWavesOfTheGameClock) {
    MovingWaterSingleton w;
    const Vec2 at0 = w.offset_at(0.0);
    EXPECT_FLOAT_EQ(at0.x, 0.0f);
    EXPECT_NEAR(at0.y, -0.01f, 1e-6f);  // 0.06 - 0.07
    for (double t : {1.0, 7.5, 123.0}) {
        const Vec2 got = w.offset_at(t);
        EXPECT_NEAR(got.x, std::sin(t * 0.2) * 0.07 + std::sin(t * 0.22) * -0.1, 1e-6) << t;
        EXPECT_NEAR(got.y, std::cos(t * 0.28) * 0.06 + std::cos(t * 0.24) * -0.07, 1e-6) << t;
    }
    // Without the second wave the -0.1 and -0.07 terms drop out and the fixed offset is added: at
    // time 0, y is 0.06 - 0.25 = -0.19.
    w.m_useSecondSineWave = false;
    w.m_sineOffsetXY = Vec2(0.5f, -0.25f);
    EXPECT_NEAR(w.offset_at(0.0).x, 0.5f, 1e-6f);
    EXPECT_NEAR(w.offset_at(0.0).y, 0.06f - 0.25f, 1e-6f);
}

TEST_F(MovingWaterTest, TheMaterialMovesWithTimeAndPulsesOnlyWhenAsked) {
    auto still = material(), pulsing = material();
    water(still);
    auto& p = water(pulsing);
    p.m_ChangeTransparency = true;
    run_seconds(3.0);
    const double t = engine->time().time();
    // Both surfaces have the default waves, so one's offset_at serves for the other.
    EXPECT_NEAR(still->texture_offset.x, p.offset_at(t).x, 1e-6f);
    EXPECT_NEAR(still->texture_offset.y, p.offset_at(t).y, 1e-6f);
    EXPECT_NE(still->texture_offset, MovingWaterSingleton().offset_at(0.0));
    EXPECT_FLOAT_EQ(still->colour.w, 0.85f);
    // The pulse replaces the alpha of 0.85 and stays within 0.526 to 0.674.
    EXPECT_NEAR(pulsing->colour.w, std::sin(t) * 0.074 + 0.6, 1e-6);
    EXPECT_FLOAT_EQ(pulsing->colour.x, 0.2f);  // only the alpha changes
    EXPECT_TRUE(MovingWaterSingleton::playing(*engine));
    EXPECT_TRUE(log_lines.empty());
}

TEST_F(MovingWaterTest, ASurfaceWithoutAMaterialStopsEveryScroller) {
    auto good = material();
    // The good surface is made first and still must not move, so the check has to come before any
    // scrolling.
    water(good);
    water(nullptr);
    run_seconds(2.0);
    EXPECT_FALSE(MovingWaterSingleton::playing(*engine));
    EXPECT_EQ(good->texture_offset, Vec2(0.0f)) << "neither surface moves";
    ASSERT_EQ(log_lines.size(), 1u);
    EXPECT_EQ(log_lines[0], "error: MovingWaterSingleton: Error, please supply a material");
    // A surface made later finds the switch off too: nothing turns it back on.
    auto later = material();
    water(later);
    run_seconds(1.0);
    EXPECT_EQ(later->texture_offset, Vec2(0.0f));
}

}  // namespace
}  // namespace ondrivel
