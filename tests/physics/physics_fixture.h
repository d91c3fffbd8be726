#pragma once
// A headless engine with a physics world installed, and a component that records the physics
// events its object hears.

#include <string>
#include <vector>

#include "physics/world.h"
#include "platform/physics.h"
#include "support/engine_fixture.h"

namespace ondrivel::test {

// Records "<own name>:<event>:<other's tag>/<other's name>".
class ContactRecorder : public Behaviour<ContactRecorder> {
  public:
    explicit ContactRecorder(std::vector<std::string>* log = nullptr) : log_(log) {}
    void on_trigger_enter(GameObject& o) override { note("enter", o); }
    void on_trigger_stay(GameObject& o) override { note("stay", o); }
    void on_trigger_exit(GameObject& o) override { note("exit", o); }
    void on_collision_enter(const Collision& c) override {
        note("hit", *c.other);
        last_collision = c;
    }
    Collision last_collision;

  private:
    void note(const char* what, GameObject& other) {
        if (log_)
            log_->push_back(game_object().name() + ":" + what + ":" + other.tag() + "/" +
                            other.name());
    }
    std::vector<std::string>* log_;
};

class PhysicsTest : public EngineTest {
  protected:
    PhysicsTest() : world(*engine) {}

    // A static box; a trigger when asked.
    GameObject& box(const std::string& name, Vec3 pos, Vec3 size, bool trigger,
                    const std::string& tag = "Untagged") {
        auto& o = engine->create_object(name);
        o.set_tag(tag);
        o.transform().set_position(pos);
        o.add_component<BoxCollider>(size, trigger);
        return o;
    }
    // A dynamic sphere body.
    GameObject& ball(const std::string& name, Vec3 pos, float radius = 0.5f) {
        auto& o = engine->create_object(name);
        o.transform().set_position(pos);
        o.add_component<Rigidbody>();
        o.add_component<SphereCollider>(radius);
        return o;
    }
    // A flat-ish heightfield with a gentle slope along X, its corner at `corner`.
    GameObject& terrain(Vec3 corner, int n = 65, float cell = 10.0f) {
        auto& o = engine->create_object("Terrain");
        o.set_tag("TERRAIN");
        o.transform().set_position(corner);
        auto& t = o.add_component<TerrainCollider>();
        t.columns = t.rows = n;
        t.cell = cell;
        t.heights.resize(static_cast<std::size_t>(n) * n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                t.heights[static_cast<std::size_t>(j) * n + i] =
                    0.2f * i + 3.0f * std::sin(0.3f * j);
        return o;
    }
    // Events of one kind, in order.
    std::vector<std::string> of(const std::string& who) const {
        std::vector<std::string> out;
        for (auto& e : events)
            if (e.rfind(who + ":", 0) == 0) out.push_back(e);
        return out;
    }
    int count(const std::string& event) const {
        int n = 0;
        for (auto& e : events) n += e == event;
        return n;
    }

    PhysicsWorld world;
};

}  // namespace ondrivel::test
