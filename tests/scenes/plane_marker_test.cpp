// The mark over the other aeroplane in the real gameplay scene, laid out at four screen sizes:
// over the aeroplane where it is seen, at the screen's edge on its side where it is not, and
// never behind a box of the HUD.
#include <gtest/gtest.h>

#include "platform/aircraft.h"
#include "platform/physics.h"
#include "scenes/gameplay_fixture.h"
#include "scenes/plane_marker.h"
#include "support/layout_check.h"
#include "ui/theme.h"

namespace ondrivel {
namespace {

using test::describe;

class PlaneMarkerTest : public test::GameplayTest, public ::testing::WithParamInterface<Vec2> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(ui->load_font());
        ui->set_screen_size(GetParam());
    }
    void start(int level) {
        fly(level);
        runner.run_frames(2);
        marker = engine->find_component<PlaneMarker>();
        ASSERT_NE(marker, nullptr);
        other = marker->plane();
        ASSERT_NE(other, nullptr);
        camera = gm->MainCamera->get_component<Camera>();
        canvas = marker->canvas.get();
    }
    // Holds the other aeroplane at a world point for a few frames.
    void hold_at(Vec3 world) {
        for (int i = 0; i < 3; ++i) {
            other->transform().set_position(world);
            if (auto* body = other->get_component<Rigidbody>()) body->set_velocity(Vec3(0.0f));
            runner.run_frames(1);
        }
    }
    // Where the camera sees the canvas point `at` (canvas units), `depth` units away.
    Vec3 seen_at(Vec2 at, float depth) const {
        const Vec2 size = canvas->size();
        const Mat4 vp = camera->projection_matrix(size.x / size.y) * camera->view_matrix();
        const Vec2 ndc = at / size * 2.0f - 1.0f;
        const Vec4 far = glm::inverse(vp) * Vec4(ndc, 0.9f, 1.0f);
        const Vec3 eye = camera->transform().position();
        return eye + glm::normalize(Vec3(far) / far.w - eye) * depth;
    }
    Vec2 on_screen(Vec3 world) const {
        const Vec2 size = canvas->size();
        const Vec4 clip =
            camera->projection_matrix(size.x / size.y) * camera->view_matrix() * Vec4(world, 1.0f);
        return (Vec2(clip) / clip.w * 0.5f + 0.5f) * size;
    }
    // Every box of the HUD the mark meets, by name, in window pixels.
    std::vector<std::string> boxes_met() const {
        std::vector<std::string> met;
        const float k = canvas->scale_factor();
        const UiRect m{marker->rect().min * k, marker->rect().max * k};
        for (const auto& ref : marker->keep_clear) {
            const GameObject* o = ref.get();
            if (!o || !o->active_in_hierarchy()) continue;
            const Canvas* theirs = nullptr;
            for (const GameObject* p = o; p && !theirs; p = p->parent())
                theirs = p->get_component<Canvas>();
            const UiRect r = test::rect_of(*o);
            const float s = theirs ? theirs->scale_factor() : 1.0f;
            if (test::overlap(m, UiRect{r.min * s, r.max * s}))
                met.push_back(o->name() + " " + describe(r));
        }
        return met;
    }
    PlaneMarker* marker = nullptr;
    GameObject* other = nullptr;
    Camera* camera = nullptr;
    const Canvas* canvas = nullptr;
};

// Seen in the middle of the view, the mark stands just over the aeroplane with its distance,
// in the colour of its role.
TEST_P(PlaneMarkerTest, StandsOverTheAeroplaneWithItsDistanceInItsRolesColour) {
    for (const auto& [level, colour] :
         {std::pair{6, theme::kEscortMark}, std::pair{3, theme::kRivalMark},
          std::pair{9, theme::kTargetMark}}) {
        SCOPED_TRACE(level);
        start(level);
        const Vec2 middle = canvas->size() * Vec2(0.5f, 0.55f);
        hold_at(seen_at(middle, 300.0f));
        ASSERT_TRUE(marker->shown());
        EXPECT_FALSE(marker->at_edge());
        const Vec2 tip = (marker->rect().min + marker->rect().max) * 0.5f -
                         Vec2(0.0f, 0.5f * marker->rect().size().y);
        const Vec2 seen = on_screen(other->transform().position());
        EXPECT_NEAR(tip.x, seen.x, 1.0f);
        EXPECT_NEAR(tip.y, seen.y + marker->lift, 1.0f);
        const float units =
            glm::length(other->transform().position() - gm->CurrentPlane->transform().position());
        EXPECT_EQ(marker->distance->text, std::to_string(std::lround(units)));
        EXPECT_EQ(marker->chevron->colour, colour);
        EXPECT_EQ(marker->distance->colour, colour);
        EXPECT_TRUE(boxes_met().empty()) << boxes_met().front();
    }
}

// Where the aeroplane is seen behind a box of the HUD, the mark moves beside the box, still
// near the aeroplane; it meets no box anywhere on the screen.
TEST_P(PlaneMarkerTest, NeverLiesBehindAHudBox) {
    start(9);  // the chase: the distance and the target's bar both show
    ASSERT_TRUE(gm->DistanceText->active_in_hierarchy());
    ASSERT_TRUE(gm->HealthBar->active_in_hierarchy());
    gm->InstructionText->set_active(true);
    runner.run_frames(1);
    const Vec2 size = canvas->size();
    for (float fx = 0.05f; fx < 1.0f; fx += 0.1f)
        for (float fy = 0.05f; fy < 1.0f; fy += 0.1f) {
            const Vec2 at = size * Vec2(fx, fy);
            hold_at(seen_at(at, 400.0f));
            SCOPED_TRACE(describe(UiRect{at, at}));
            ASSERT_TRUE(marker->shown());
            const std::vector<std::string> met = boxes_met();
            EXPECT_TRUE(met.empty())
                << "meets " << met.front() << " at " << describe(marker->rect());
            EXPECT_TRUE(test::inside(marker->rect(), UiRect{Vec2(0.0f), size}))
                << describe(marker->rect());
        }
    // Right behind the distance readout: moved off it, but not far.
    const UiRect box = test::rect_of(*gm->DistanceText);
    hold_at(seen_at(box.centre(), 400.0f));
    EXPECT_FALSE(test::overlap(marker->rect(), box));
    EXPECT_LT(glm::length(marker->rect().centre() - box.centre()), 3.0f * marker->size.y);
}

// Off the screen to a side, above or behind the camera: held inside the edge on that side
// (or beside the HUD box that stands there), pointing out toward it.
TEST_P(PlaneMarkerTest, OffTheScreenItWaitsAtTheEdgeOnItsSide) {
    start(3);  // the race: no leash to break however far the rival is put
    const Transform& eye = camera->transform();
    const Vec2 size = canvas->size();
    const struct {
        const char* where;
        Vec3 offset;  // right, up, ahead of the camera
        int side;
        bool (*at_side)(const UiRect&, Vec2);
    } cases[] = {
        {"far right",
         {900, 0, 300},
         PlaneMarker::kRight,
         [](const UiRect& r, Vec2 s) { return r.centre().x > s.x * 2.0f / 3.0f; }},
        {"far left",
         {-900, 0, 300},
         PlaneMarker::kLeft,
         [](const UiRect& r, Vec2 s) { return r.centre().x < s.x / 3.0f; }},
        {"high above",
         {0, 1500, 300},
         PlaneMarker::kUp,
         [](const UiRect& r, Vec2 s) { return r.centre().y > s.y * 0.55f; }},
        {"behind, to the right",
         {300, 0, -400},
         PlaneMarker::kRight,
         [](const UiRect& r, Vec2 s) { return r.centre().x > s.x * 2.0f / 3.0f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        hold_at(eye.position() + eye.right() * c.offset.x + eye.up() * c.offset.y +
                eye.forward() * c.offset.z);
        ASSERT_TRUE(marker->shown());
        EXPECT_TRUE(marker->at_edge());
        EXPECT_TRUE(c.at_side(marker->rect(), size))
            << describe(marker->rect()) << " on " << describe(UiRect{Vec2(0.0f), size});
        EXPECT_EQ(marker->chevron->sprite, marker->chevrons[static_cast<std::size_t>(c.side)]);
        EXPECT_TRUE(test::inside(marker->rect(), UiRect{Vec2(0.0f), size}));
        EXPECT_TRUE(boxes_met().empty()) << boxes_met().front();
    }
}

// On a mission without another aeroplane there is nothing to mark.
TEST_P(PlaneMarkerTest, HiddenWithoutAnotherAeroplane) {
    fly(1);
    runner.run_frames(2);
    auto* m = engine->find_component<PlaneMarker>();
    ASSERT_NE(m, nullptr);
    EXPECT_FALSE(m->shown());
    EXPECT_FALSE(m->game_object().find_child("Chevron")->active_self());
}

std::string marker_size_name(const ::testing::TestParamInfo<Vec2>& info) {
    return std::to_string(static_cast<int>(info.param.x)) + "x" +
           std::to_string(static_cast<int>(info.param.y));
}

INSTANTIATE_TEST_SUITE_P(FourScreens, PlaneMarkerTest,
                         ::testing::ValuesIn(test::checked_screen_sizes()), marker_size_name);

}  // namespace
}  // namespace ondrivel
