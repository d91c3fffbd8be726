/*
 * Moves puffs on the CPU and writes them out as one mesh of camera-facing squares. The first drawn
 * late step seeds the dice, makes the mesh and lets out the burst; later steps emit by rate, move
 * and age the puffs and drop the dead. The mesh is then written afresh from puffs_, which is the
 * only state carried from step to step for the puffs themselves.
 */
#include "scenes/particles.h"

#include <algorithm>
#include <cmath>

#include "platform/aircraft.h"
#include "platform/time.h"

namespace ondrivel {

namespace {

// The view the puffs turn to: the chase camera's rig, else the first camera.
const Transform* viewer(Engine& engine) {
    // With neither camera the result is null: the puffs still move, but the mesh keeps its last
    // contents.
    if (auto* follow = engine.find_component<FollowCamera>()) return &follow->transform();
    if (auto* cam = engine.find_component<Camera>()) return &cam->transform();
    return nullptr;
}

Vec4 colour_at(const Particles& p, float t) {
    return t < 0.5f ? glm::mix(p.young, p.grown, t * 2.0f)
                    : glm::mix(p.grown, p.old, t * 2.0f - 1.0f);
}

}  // namespace

MaterialPtr particle_material(const std::string& name) {
    auto m = std::make_shared<Material>();
    m->name = name;
    // Below 1, so the puffs draw blended after the solid world; their own alpha fades them.
    m->colour = Vec4(1.0f, 1.0f, 1.0f, 0.999f);
    m->unlit = true;
    m->double_sided = true;
    m->main_texture = Image::deferred("Puff", 64, 64, [](Image& img) {
        img.repeat = false;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                // 32 is half the image's 64 pixels, so pixel centres run from -0.984 to 0.984;
                // change the two sizes together.
                const float dx = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f;
                const float dy = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
                const float r = std::sqrt(dx * dx + dy * dy);
                // Dense in the middle, fading to nothing at the rim.
                const float a = std::clamp(1.0f - r, 0.0f, 1.0f);
                // Smooths the linear falloff so it has no crease at the middle or rim: r = 0.5
                // gives alpha 0.5, r = 0.75 about 0.16.
                img.set_pixel(x, y, Vec4(1.0f, 1.0f, 1.0f, a * a * (3.0f - 2.0f * a)));
            }
    });
    return m;
}

// An emitter that has not begun counts as busy, and one with negative emit_seconds stays busy for
// good, so destroy_when_done never removes it.
bool Particles::busy() const {
    return !puffs_.empty() || !begun_ || emit_seconds < 0.0f || age_ < emit_seconds;
}

// All draws come from one stream, so adding or removing one changes every later puff for the same
// seed.
float Particles::random(float lo, float hi) {
    return std::uniform_real_distribution<float>(lo, hi)(dice_);
}

void Particles::emit(int count) {
    const Vec3 origin = transform().position();
    for (int i = 0; i < count && static_cast<int>(puffs_.size()) < max_alive; ++i) {
        Puff p;
        const Vec3 dir(random(-1.0f, 1.0f), random(-1.0f, 1.0f), random(-1.0f, 1.0f));
        p.position = origin + dir * radius;
        p.velocity = velocity + Vec3(random(-scatter.x, scatter.x), random(-scatter.y, scatter.y),
                                     random(-scatter.z, scatter.z));
        p.life = random(lifetime.x, lifetime.y);
        p.angle = random(0.0f, 6.2831853f);
        p.turn = random(-spin, spin);
        puffs_.push_back(p);
    }
}

void Particles::late_update() {
    if (!engine().renders()) return;
    auto* r = game_object().get_component<MeshRenderer>();
    if (!begun_) {
        begun_ = true;
        // Seeded here rather than in the constructor, so a seed set after creation still counts.
        dice_.seed(seed);
        // Each emitter streams its own mesh: copies of a template would otherwise share one.
        mesh_ = std::make_shared<Mesh>();
        mesh_->name = game_object().name() + " particles";
        mesh_->dynamic = true;
        if (r) r->mesh = mesh_;
        emit(burst);
    }
    const float dt = static_cast<float>(time().delta_time());
    // With the clock stopped nothing ages or moves, but the mesh is still rebuilt below to face a
    // moving camera.
    if (dt > 0.0f) {
        age_ += dt;
        if (rate > 0.0f && (emit_seconds < 0.0f || age_ <= emit_seconds)) {
            // Fractions carry over: 30 a second at 0.025 s owes 0.75 and emits none, then owes
            // 1.5, emits one and keeps 0.5. Puffs refused by max_alive are not owed again.
            owed_ += rate * dt;
            const int n = static_cast<int>(owed_);
            owed_ -= static_cast<float>(n);
            emit(n);
        }
        // The exponential keeps the pull below 1, so a long step cannot overshoot the wind: drag 2
        // over 0.5 s closes about 63% of the gap.
        const float pull = drag > 0.0f ? 1.0f - std::exp(-drag * dt) : 0.0f;
        for (Puff& p : puffs_) {
            p.age += dt;
            p.velocity += acceleration * dt + (wind - p.velocity) * pull;
            p.position += p.velocity * dt;
            p.angle += p.turn * dt;
        }
        std::erase_if(puffs_, [](const Puff& p) { return p.age >= p.life; });
    }
    if (destroy_when_done && !busy()) {
        engine().destroy(game_object());
        return;
    }
    if (const Transform* view = viewer(engine())) rebuild(*view);
}

void Particles::rebuild(const Transform& view) {
    const Vec3 eye = view.position();
    // The squares use the view's own axes, so all of them lie parallel to the picture.
    const Vec3 right = view.right(), up = view.up();
    // Farthest first: see-through puffs of one mesh are drawn in the order they are listed.
    std::sort(puffs_.begin(), puffs_.end(), [&](const Puff& a, const Puff& b) {
        const Vec3 da = a.position - eye, db = b.position - eye;
        return glm::dot(da, da) > glm::dot(db, db);
    });
    Mesh& m = *mesh_;
    m.vertices.clear();
    m.indices.clear();
    // The mesh is drawn at the emitter's pose: the puffs' world corners are put in its space.
    const Mat4 to_local = glm::inverse(transform().world_matrix());
    // The zero w leaves the emitter's position out of this direction.
    const Vec3 facing = glm::normalize(Vec3(to_local * Vec4(-view.forward(), 0.0f)));
    for (const Puff& p : puffs_) {
        const float t = std::clamp(p.age / p.life, 0.0f, 1.0f);
        const float half = 0.5f * glm::mix(size.x, size.y, t);
        const Vec4 c = colour_at(*this, t);
        const float cs = std::cos(p.angle) * half, sn = std::sin(p.angle) * half;
        // a and b are perpendicular half-sides turned by the puff's angle. For size 1 to 2 at
        // mid-life, half is 0.75 and the square is 1.5 wide.
        const Vec3 a = right * cs + up * sn, b = -right * sn + up * cs;
        const Vec3& centre = p.position;
        const auto base = static_cast<std::uint32_t>(m.vertices.size());
        const Vec3 corners[4] = {centre - a - b, centre + a - b, centre + a + b, centre - a + b};
        const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        for (int i = 0; i < 4; ++i)
            m.vertices.push_back({Vec3(to_local * Vec4(corners[i], 1.0f)), facing, uvs[i], c});
        m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    if (m.vertices.empty()) {
        m.bounds_min = m.bounds_max = Vec3(0.0f);
    } else {
        m.recompute_bounds();
    }
    m.touch();
}

}  // namespace ondrivel
