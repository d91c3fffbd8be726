// The engine answers find, find_with_tag and find_component from an index it keeps as the
// scene changes; these tests hold every answer against a walk of the whole scene.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace ondrivel {
namespace {

using test::EngineTest;

struct Marker : Behaviour<Marker> {};
struct Beacon : Behaviour<Beacon> {};
// A kind below another kind.
struct Flasher : Beacon {
    std::shared_ptr<Component> clone() const override { return std::make_shared<Flasher>(*this); }
};
// An interface beside Component, so that a component of this kind sits at another address.
struct Signal {
    virtual ~Signal() = default;
    int strength = 3;
};
struct Horn : Behaviour<Horn>, Signal {};

const std::vector<std::string> kNames = {"a", "b", "c", "d"};
const std::vector<std::string> kTags = {"Untagged", "ring", "plane", "1park"};

// The answers of a walk over every active object, as the searches are defined.
template <class T>
std::vector<T*> walk_components(const Engine& e) {
    std::vector<T*> out;
    e.visit_active([&](GameObject& o) {
        for (auto& c : o.components())
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    });
    return out;
}

std::vector<GameObject*> walk_objects(const Engine& e, bool by_tag, const std::string& key) {
    std::vector<GameObject*> out;
    e.visit_active([&](GameObject& o) {
        if ((by_tag ? o.tag() : o.name()) == key) out.push_back(&o);
    });
    return out;
}

template <class T>
void expect_kind_agrees(const Engine& e, const std::string& where) {
    const auto walked = walk_components<T>(e);
    EXPECT_EQ(e.find_components<T>(), walked) << where;
    EXPECT_EQ(e.find_component<T>(), walked.empty() ? nullptr : walked.front()) << where;
}

void expect_index_agrees(const Engine& e, const std::string& where) {
    for (const auto& tag : kTags) {
        const auto walked = walk_objects(e, true, tag);
        EXPECT_EQ(e.find_all_with_tag(tag), walked) << where << ", tag " << tag;
        EXPECT_EQ(e.find_with_tag(tag), walked.empty() ? nullptr : walked.front())
            << where << ", tag " << tag;
    }
    for (const auto& name : kNames) {
        const auto walked = walk_objects(e, false, name);
        EXPECT_EQ(e.find(name), walked.empty() ? nullptr : walked.front())
            << where << ", name " << name;
    }
    expect_kind_agrees<Marker>(e, where);
    expect_kind_agrees<Beacon>(e, where);
    expect_kind_agrees<Flasher>(e, where);
    expect_kind_agrees<Horn>(e, where);
    expect_kind_agrees<Signal>(e, where);
}

TEST_F(EngineTest, IndexAgreesWithAWalkThroughRandomChanges) {
    std::mt19937 rng(20261224);
    auto pick = [&](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
    };
    auto chance = [&](int percent) { return static_cast<int>(pick(100)) < percent; };

    // A spawnable template: tagged parts, kinds on the root and a child, an inactive child.
    Template proto = engine->create_template("b");
    proto->set_tag("ring");
    proto->add_component<Flasher>();
    GameObject& part = engine->create_object("c", proto.get());
    part.set_tag("plane");
    part.add_component<Horn>();
    part.add_component<Marker>();
    GameObject& hidden = engine->create_object("a", proto.get());
    hidden.add_component<Beacon>();
    hidden.set_active(false);

    engine->register_scene(0, "S", [&](Engine& e) {
        for (int i = 0; i < 6; ++i) {
            GameObject& o = e.create_object(kNames[pick(kNames.size())]);
            o.set_tag(kTags[pick(kTags.size())]);
            if (chance(50)) o.add_component<Marker>();
        }
    });
    engine->load_scene_now(0);

    auto add_kind = [&](GameObject& o) {
        switch (pick(4)) {
            case 0:
                o.add_component<Marker>();
                break;
            case 1:
                o.add_component<Beacon>();
                break;
            case 2:
                o.add_component<Flasher>();
                break;
            default:
                o.add_component<Horn>();
                break;
        }
    };
    auto live = [&]() {
        std::vector<GameObject*> all;
        engine->visit_all([&](GameObject& o) { all.push_back(&o); });
        return all;
    };

    // Destroyed objects that a component could still hold: once freed they are out of the
    // world, and so is whatever is moved under one.
    std::vector<std::shared_ptr<GameObject>> held;
    int loads = 0, spawns = 0, destroys = 0, moves = 0, moves_out = 0;
    for (int step = 0; step < 1500; ++step) {
        auto objects = live();
        GameObject* some = objects.empty() ? nullptr : objects[pick(objects.size())];
        const int op = static_cast<int>(pick(14));
        std::string what = "step " + std::to_string(step) + " op " + std::to_string(op);
        if (op == 0 || !some) {
            GameObject& o = engine->create_object(kNames[pick(kNames.size())]);
            if (chance(50)) add_kind(o);
        } else if (op == 1) {
            GameObject& o = engine->create_object(kNames[pick(kNames.size())], some);
            o.set_tag(kTags[pick(kTags.size())]);
            add_kind(o);
        } else if (op == 2) {
            engine->instantiate(*proto, chance(50) ? some : nullptr);
            ++spawns;
        } else if (op == 3) {
            some->set_name(kNames[pick(kNames.size())]);
        } else if (op == 4) {
            some->set_tag(kTags[pick(kTags.size())]);
        } else if (op == 5 || op == 6) {
            some->set_active(chance(60));
        } else if (op == 7 && !held.empty() && chance(15)) {
            some->set_parent(held[pick(held.size())].get(), chance(50));
            ++moves_out;
        } else if (op == 7) {
            GameObject* to = chance(25) ? nullptr : objects[pick(objects.size())];
            some->set_parent(to, chance(50));
            ++moves;
        } else if (op == 8) {
            add_kind(*some);
        } else if (op == 9) {
            if (!some->components().empty())
                engine->destroy(*some->components()[pick(some->components().size())]);
        } else if (op == 10) {
            if (chance(30)) held.push_back(some->shared_from_this());
            engine->destroy(*some);
            ++destroys;
        } else if (op == 11) {
            GameObject* root = some;
            while (root->parent()) root = root->parent();
            engine->keep_across_loads(*root);
        } else if (op == 12) {
            runner.run_frames(1);  // pending destroys go
        } else if (chance(10)) {
            engine->load_scene(0);
            runner.run_frames(1);
            ++loads;
        }
        expect_index_agrees(*engine, what);
        if (::testing::Test::HasFailure()) return;  // one sequence is enough to go on
    }
    // The sequence went through every kind of change, many times over.
    EXPECT_GT(loads, 3);
    EXPECT_GT(spawns, 50);
    EXPECT_GT(destroys, 50);
    EXPECT_GT(moves, 50);
    EXPECT_GT(moves_out, 5);
}

TEST_F(EngineTest, IndexSeesChangesMadeInsideHooks) {
    // A component that, as it wakes, renames its object and spawns a tagged neighbour; and as it
    // goes, searches for itself (its object is still in the scene during on_destroy).
    struct Renamer : Behaviour<Renamer> {
        GameObject** report = nullptr;
        void awake() override {
            game_object().set_name("d");
            engine().create_object("c").set_tag("1park");
        }
        void on_destroy() override {
            if (report) *report = engine().find("d");
        }
    };
    GameObject* seen = nullptr;
    engine->register_scene(
        0, "S", [&](Engine& e) { e.create_object("a").add_component<Renamer>().report = &seen; });
    engine->load_scene_now(0);
    expect_index_agrees(*engine, "after the wake");
    ASSERT_NE(engine->find("d"), nullptr);
    EXPECT_NE(engine->find_with_tag("1park"), nullptr);
    GameObject* renamed = engine->find("d");
    engine->destroy(*renamed);
    runner.run_frames(1);
    EXPECT_EQ(seen, renamed);
    EXPECT_EQ(engine->find("d"), nullptr);
    expect_index_agrees(*engine, "after the destroy");
}

TEST_F(EngineTest, ObjectsMadeWhileASceneGoesLeaveTheIndexWithIt) {
    // As the old scene goes, its hooks may make objects: a root as a component is disabled,
    // another as it is destroyed. They go with the scene, and no search may still find them.
    struct Leaver : Behaviour<Leaver> {
        void on_disable() override { engine().create_object("c").set_tag("ring"); }
        void on_destroy() override { engine().create_object("d").add_component<Marker>(); }
    };
    engine->register_scene(0, "S", [](Engine& e) { e.create_object("a").add_component<Leaver>(); });
    engine->register_scene(1, "T", [](Engine& e) { e.create_object("b"); });
    engine->load_scene_now(0);
    expect_index_agrees(*engine, "in the first scene");
    engine->load_scene(1);
    runner.run_frames(1);
    expect_index_agrees(*engine, "after the load");
    EXPECT_EQ(engine->find("c"), nullptr);
    EXPECT_EQ(engine->find("d"), nullptr);
    EXPECT_EQ(engine->find_with_tag("ring"), nullptr);
    EXPECT_EQ(engine->find_component<Marker>(), nullptr);
    EXPECT_NE(engine->find("b"), nullptr);
}

TEST_F(EngineTest, ADestroyedObjectCannotBeMovedBackIntoTheScene) {
    // As its object goes, a component tries to save a child of it by moving it to the root:
    // the child is destroyed with the rest, and no search finds it afterwards.
    struct Saver : Behaviour<Saver> {
        void on_destroy() override {
            if (GameObject* c = game_object().find_child("c")) c->set_parent(nullptr);
        }
    };
    engine->register_scene(0, "S", [](Engine& e) {
        GameObject& a = e.create_object("a");
        a.add_component<Saver>();
        e.create_object("c", &a).add_component<Marker>();
    });
    engine->load_scene_now(0);
    ASSERT_NE(engine->find("c"), nullptr);
    engine->destroy(*engine->find("a"));
    runner.run_frames(1);
    expect_index_agrees(*engine, "after the destroy");
    EXPECT_EQ(engine->find("c"), nullptr);
    EXPECT_EQ(engine->find_component<Marker>(), nullptr);
    int left = 0;
    engine->visit_all([&](GameObject&) { ++left; });
    EXPECT_EQ(left, 0);
}

TEST(ComponentKinds, AsMatchesDynamicCastForEveryClassAndKind) {
    // Two of each class: the second is answered from the table the first filled.
    std::vector<std::shared_ptr<Component>> parts;
    for (int i = 0; i < 2; ++i) {
        parts.push_back(std::make_shared<Marker>());
        parts.push_back(std::make_shared<Beacon>());
        parts.push_back(std::make_shared<Flasher>());
        parts.push_back(std::make_shared<Horn>());
    }
    for (auto& p : parts) {
        Component* c = p.get();
        for (int again = 0; again < 2; ++again) {
            EXPECT_EQ(c->as<Marker>(), dynamic_cast<Marker*>(c));
            EXPECT_EQ(c->as<Beacon>(), dynamic_cast<Beacon*>(c));
            EXPECT_EQ(c->as<Flasher>(), dynamic_cast<Flasher*>(c));
            EXPECT_EQ(c->as<Horn>(), dynamic_cast<Horn*>(c));
            EXPECT_EQ(c->as<Signal>(), dynamic_cast<Signal*>(c));
            EXPECT_EQ(c->as<Component>(), c);
            const Component* k = c;
            EXPECT_EQ(k->as<Signal>(), dynamic_cast<const Signal*>(k));
        }
    }
    // The interface part really is at its own address, and reads as itself.
    Horn& horn = static_cast<Horn&>(*parts[3]);
    Signal* s = parts[3]->as<Signal>();
    ASSERT_NE(s, nullptr);
    EXPECT_NE(static_cast<void*>(s), static_cast<void*>(parts[3].get()));
    horn.strength = 7;
    EXPECT_EQ(s->strength, 7);
}

}  // namespace
}  // namespace ondrivel
