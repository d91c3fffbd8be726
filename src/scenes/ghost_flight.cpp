/*
 * Makes a see-through copy of an aeroplane template and moves it along the path of the best
 * recorded run. build_ghost picks the run and the model, copies the drawn parts and hands the
 * replay to GhostFlight. From then on GhostFlight works alone, turning the time since its awake
 * into a pose along that path. gm.Player has to be filled before build_ghost is called, because
 * the model is looked up there first.
 */
#include "scenes/ghost_flight.h"

#include "aircraft/aeroplane_models.h"
#include "engine/replay_store.h"
#include "mission/GameManager.h"
#include "platform/render.h"
#include "platform/settings.h"

namespace ondrivel {

namespace {

constexpr Vec4 kGhostTint{0.72f, 0.86f, 1.0f, 0.38f};

// The drawn parts of `from` (a template) copied under `to`, each with a see-through material.
void copy_drawn_parts(Engine& engine, const GameObject& from, GameObject& to) {
    // Covers the children only; build_ghost copies the template's own renderer.
    for (const auto& child : from.children()) {
        if (!child->active_self()) continue;  // the fire, waiting for a crash
        GameObject& part = engine.create_object(child->name(), &to);
        part.transform().set_local_position(child->transform().local_position());
        part.transform().set_local_rotation(child->transform().local_rotation());
        part.transform().set_local_scale(child->transform().local_scale());
        if (const auto* drawn = child->get_component<MeshRenderer>()) {
            // A new Material, so the tint does not reach the one the template draws with.
            auto material =
                std::make_shared<Material>(drawn->material ? *drawn->material : Material{});
            material->name += " (ghost)";
            material->colour = material->colour * kGhostTint;
            part.add_component<MeshRenderer>(drawn->mesh, std::move(material));
        }
        copy_drawn_parts(engine, *child, part);
    }
}

}  // namespace

void GhostFlight::awake() {
    // The flight's clock starts as the scene is built, as its recording's did.
    started_ = time().time();
}

void GhostFlight::late_update() {
    if (!run || run->path.empty()) return;
    const float t = static_cast<float>(time().time() - started_);
    const bool flying = t <= run->path.back().t + linger;
    // The children and the root's renderer are switched while the ghost object itself stays
    // active. With a last sample at 90 s and a linger of 1, they go after 91 s.
    for (const auto& part : game_object().children())
        if (part->active_self() != flying) part->set_active(flying);
    if (auto* drawn = game_object().get_component<MeshRenderer>();
        drawn && drawn->enabled() != flying)
        drawn->set_enabled(flying);
    if (!flying) return;
    Vec3 position;
    Quat rotation;
    if (pose_at(run->path, t, position, rotation)) {
        transform().set_position(position);
        transform().set_rotation(rotation);
    }
}

GameObject* build_ghost(Engine& engine, GameManager& gm) {
    auto* store = engine.service<ReplayStore>();
    const auto* settings = engine.service<Settings>();
    if (!store || (settings && !settings->current().ghost)) return nullptr;
    auto best = store->best(GameManager::level_to_fly(engine.prefs()));
    if (!best || best->path.empty()) return nullptr;
    const int plane = best->header.plane;
    // Entries of gm.Player may be null, since not every aeroplane is made for a flight. The
    // recorded one is then built here.
    Template model = plane >= 0 && static_cast<std::size_t>(plane) < gm.Player.size()
                         ? gm.Player[static_cast<std::size_t>(plane)]
                         : nullptr;
    if (!model) model = make_aeroplane_template(engine, plane);
    GameObject& ghost = engine.create_object("Ghost");
    if (const auto* drawn = model->get_component<MeshRenderer>()) {
        auto material = std::make_shared<Material>(drawn->material ? *drawn->material : Material{});
        material->colour = material->colour * kGhostTint;
        ghost.add_component<MeshRenderer>(drawn->mesh, std::move(material));
    }
    copy_drawn_parts(engine, *model, ghost);
    // Stands at the first sample at once, before the first late step.
    ghost.transform().set_position(best->path.front().position);
    ghost.transform().set_rotation(best->path.front().rotation);
    ghost.add_component<GhostFlight>().run = std::move(best);
    return &ghost;
}

}  // namespace ondrivel
