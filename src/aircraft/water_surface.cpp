/*
 * Builds a grid mesh at creation, keeps a copy of its flat vertex positions, and on each update
 * rewrites height and normal from that copy and the game time. Since the flat copy is the starting
 * point rather than last frame's result, the motion does not build up over time. The mesh and the
 * copy pair up by index, so they must keep the same vertex count.
 */
#include "aircraft/water_surface.h"

#include <algorithm>
#include <cmath>

#include "platform/object.h"
#include "platform/time.h"

namespace ondrivel {

namespace {
constexpr float kTwoPi = 6.28318530718f;
}

void WaterSurface::awake() {
    cells = std::clamp(cells, 1, 256);
    mesh_ = meshes::grid_plane(size, cells);
    mesh_->name = game_object().name() + " waves";
    mesh_->dynamic = true;
    rest_.clear();
    rest_.reserve(mesh_->vertices.size());
    for (auto& v : mesh_->vertices) rest_.push_back(v.position);
    auto* renderer = game_object().get_component<MeshRenderer>();
    // An existing renderer keeps its own material and only has its mesh swapped; the `material`
    // field matters just when the renderer is made here.
    if (!renderer) {
        if (!material) {
            material = std::make_shared<Material>();
            material->name = "Water";
            material->colour = Vec4(0.15f, 0.38f, 0.55f, 0.92f);
        }
        renderer = &game_object().add_component<MeshRenderer>(mesh_, material);
    } else {
        renderer->mesh = mesh_;
    }
    displace(time().time());
}

// Each wave contributes amplitude * sin(k * distance along its direction - k * speed * t). With
// wavelength 90 and speed 7, k is about 0.07 and the phase advances about 0.49 radians a second,
// so a crest passes a fixed point roughly every 12.9 seconds.
float WaterSurface::height_at(float x, float z, double t) const {
    float h = 0.0f;
    for (const Wave& w : waves) {
        const float len = glm::length(w.direction);
        // Skipped rather than divided by zero; the direction is normalised below, so its length
        // has no effect on the wave.
        if (len <= 0.0f || w.wavelength <= 0.0f) continue;
        const Vec2 d = w.direction / len;
        const float k = kTwoPi / w.wavelength;
        h += w.amplitude * std::sin(k * (d.x * x + d.y * z) - k * w.speed * static_cast<float>(t));
    }
    return h;
}

void WaterSurface::displace(double t) {
    if (!mesh_ || rest_.size() != mesh_->vertices.size()) return;
    const float tf = static_cast<float>(std::fmod(t, 3600.0));
    for (std::size_t i = 0; i < rest_.size(); ++i) {
        const Vec3& p = rest_[i];
        float h = 0.0f, dx = 0.0f, dz = 0.0f;
        for (const Wave& w : waves) {
            const float len = glm::length(w.direction);
            if (len <= 0.0f || w.wavelength <= 0.0f) continue;
            const Vec2 d = w.direction / len;
            const float k = kTwoPi / w.wavelength;
            const float phase = k * (d.x * p.x + d.y * p.z) - k * w.speed * tf;
            h += w.amplitude * std::sin(phase);
            // The derivative of the sine along the wave's direction; multiplied by d.x and d.y it
            // gives the slopes along x and z, from which the normal is built.
            const float slope = w.amplitude * k * std::cos(phase);
            dx += slope * d.x;
            dz += slope * d.y;
        }
        auto& v = mesh_->vertices[i];
        v.position = Vec3(p.x, p.y + h, p.z);
        v.normal = glm::normalize(Vec3(-dx, 1.0f, -dz));
    }
    mesh_->recompute_bounds();
    mesh_->touch();
}

void WaterSurface::update() {
    displace(time().time());
}

}  // namespace ondrivel
