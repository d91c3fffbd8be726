// Billboard particles on a real headless engine, with a renderer stand-in so that it draws.
#include <gtest/gtest.h>

#include "platform/render.h"
#include "scenes/particles.h"
#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

class ParticlesTest : public test::EngineTest {
  protected:
    void SetUp() override {
        // An empty function is enough to count as a renderer.
        engine->set_renderer([] {});
        auto& eye = engine->create_object("Eye");
        eye.add_component<Camera>();
        eye.transform().set_position(Vec3(0.0f, 5.0f, -40.0f));
    }
    Particles& emitter(std::uint32_t seed = 1) {
        auto& o = engine->create_object("Emitter");
        o.transform().set_position(Vec3(0.0f, 2.0f, 0.0f));
        o.add_component<MeshRenderer>(nullptr, particle_material("Test"));
        auto& p = o.add_component<Particles>();
        p.seed = seed;
        p.burst = 20;
        p.emit_seconds = 0.0f;
        p.lifetime = Vec2(1.0f, 1.0f);
        p.velocity = Vec3(0.0f, 12.0f, 0.0f);
        p.scatter = Vec3(2.0f, 1.0f, 2.0f);
        // With 12 up and 24 down, an unscattered puff peaks after 12 / 24 = 0.5 s, 3 units up, and
        // is back at its start height as its one second of life ends.
        p.acceleration = Vec3(0.0f, -24.0f, 0.0f);
        return p;
    }
    // Call only after a frame has run with a renderer: until then the mesh pointer is null.
    static const Mesh& mesh_of(Particles& p) {
        return *p.game_object().get_component<MeshRenderer>()->mesh;
    }
    static float mean_height(const Mesh& m) {
        float y = 0.0f;
        for (const Vertex& v : m.vertices) y += v.position.y;
        return y / static_cast<float>(m.vertices.size());
    }
};

TEST_F(ParticlesTest, ABurstRisesFallsBackAndGoesWithItsObject) {
    Particles& p = emitter();
    p.destroy_when_done = true;
    runner.run_frames(1);
    ASSERT_EQ(p.alive(), 20u);
    // Each puff is a quad of 4 vertices and 6 indices, so 20 puffs give 80 and 120.
    EXPECT_EQ(mesh_of(p).vertices.size(), 80u);
    EXPECT_EQ(mesh_of(p).indices.size(), 120u);
    const float start = mean_height(mesh_of(p));
    run_seconds(0.5);
    const float top = mean_height(mesh_of(p));
    EXPECT_GT(top, start + 2.0f) << "thrown up";
    run_seconds(0.45);
    EXPECT_LT(mean_height(mesh_of(p)), top) << "falling back";
    // This passes the one-second lifetime. The object is then looked up by name because p no
    // longer refers to a live component.
    run_seconds(0.2);
    EXPECT_EQ(engine->find("Emitter"), nullptr) << "gone once the last puff died";
}

TEST_F(ParticlesTest, ARateEmitsAsLongAsAskedAndNoMoreThanItsLimit) {
    Particles& p = emitter();
    p.burst = 0;
    p.rate = 30.0f;
    p.emit_seconds = 1.0f;
    // Ten seconds outlasts the test, so the live count equals the number emitted: 30 a second for
    // 1 s.
    p.lifetime = Vec2(10.0f, 10.0f);
    runner.run_frames(1);
    run_seconds(1.0);
    EXPECT_NEAR(static_cast<float>(p.alive()), 30.0f, 1.0f);
    run_seconds(1.0);
    EXPECT_NEAR(static_cast<float>(p.alive()), 30.0f, 1.0f) << "emission is over";
    Particles& capped = emitter();
    capped.burst = 0;
    capped.rate = 600.0f;
    // A negative duration does not stop emission; 600 a second would far exceed 25 without the
    // limit.
    capped.emit_seconds = -1.0f;
    capped.lifetime = Vec2(10.0f, 10.0f);
    capped.max_alive = 25;
    run_seconds(1.0);
    EXPECT_EQ(capped.alive(), 25u);
}

TEST_F(ParticlesTest, TheSameSeedDrawsTheSamePuffs) {
    Particles& a = emitter(5);
    Particles& b = emitter(5);
    Particles& c = emitter(6);
    run_seconds(0.3);
    ASSERT_EQ(mesh_of(a).vertices.size(), mesh_of(b).vertices.size());
    bool same = true, other = false;
    // All three emitters share a position and settings, so only the seed can make vertices differ.
    for (std::size_t i = 0; i < mesh_of(a).vertices.size(); ++i) {
        same = same && mesh_of(a).vertices[i].position == mesh_of(b).vertices[i].position;
        other = other || mesh_of(a).vertices[i].position != mesh_of(c).vertices[i].position;
    }
    EXPECT_TRUE(same);
    EXPECT_TRUE(other);
}

// Each puff is a square across the line of sight, and the farthest is listed first.
TEST_F(ParticlesTest, PuffsFaceTheCameraFarthestFirst) {
    Particles& p = emitter();
    p.scatter = Vec3(20.0f, 5.0f, 20.0f);
    run_seconds(0.2);
    const Mesh& m = mesh_of(p);
    ASSERT_GE(m.vertices.size(), 8u);
    const Transform& eye = engine->find("Eye")->transform();
    const Vec3 origin = p.transform().position();
    float last = 1e9f;
    for (std::size_t q = 0; q < m.vertices.size(); q += 4) {
        const Vec3 a = m.vertices[q].position, b = m.vertices[q + 1].position,
                   c = m.vertices[q + 2].position;
        const Vec3 facing = glm::normalize(glm::cross(b - a, c - a));
        EXPECT_GT(std::abs(glm::dot(facing, eye.forward())), 0.999f);
        // Corners a and c are diagonal, so their midpoint is the puff's centre; vertices are
        // relative to the object, hence the added origin.
        const Vec3 centre = origin + (a + c) * 0.5f;
        const float d = glm::length(centre - eye.position());
        EXPECT_LE(d, last + 1e-3f);
        last = d;
    }
}

TEST_F(ParticlesTest, HeadlessNothingIsEmitted) {
    engine->set_renderer(nullptr);
    Particles& p = emitter();
    // Half the puffs' lifetime: a burst, had there been one, would still be alive.
    run_seconds(0.5);
    EXPECT_EQ(p.alive(), 0u);
    EXPECT_EQ(p.game_object().get_component<MeshRenderer>()->mesh, nullptr);
}

}  // namespace
}  // namespace ondrivel
