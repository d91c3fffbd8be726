#include "scenes/world_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace ondrivel {

namespace {

// Unsigned arithmetic wraps, so negative cells and large products are well defined. The low 24
// bits fit a float exactly, and dividing by 0xFFFFFF gives 0..1 with both ends included.
float hash(int x, int z, std::uint32_t seed) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(z) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float smooth(float t) {
    return t * t * (3.0f - 2.0f * t);
}

// Value noise in 0..1 with cells `cell` units wide.
float value_noise(float x, float z, float cell, std::uint32_t seed) {
    const float fx = x / cell, fz = z / cell;
    // floor rather than a plain cast keeps the cells even across zero: x = -110 with cells 220
    // wide gives cell -1 and fraction 0.5, where truncation would give cell 0 and -0.5.
    const int ix = static_cast<int>(std::floor(fx)), iz = static_cast<int>(std::floor(fz));
    const float tx = smooth(fx - static_cast<float>(ix)), tz = smooth(fz - static_cast<float>(iz));
    const float a = hash(ix, iz, seed), b = hash(ix + 1, iz, seed);
    const float c = hash(ix, iz + 1, seed), d = hash(ix + 1, iz + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * tz;
}

// The weights add up to 1, so the sum stays in 0..1; each layer takes its own seed so that their
// patterns differ.
float fbm(float x, float z, std::uint32_t seed) {
    return 0.55f * value_noise(x, z, 1400.0f, seed) + 0.3f * value_noise(x, z, 600.0f, seed + 1) +
           0.15f * value_noise(x, z, 220.0f, seed + 2);
}

// A runway heading's sine and cosine.
struct Turn {
    float sin, cos;
};

Turn turn_of(const Airfield& a) {
    const float h = glm::radians(a.heading);
    return Turn{std::sin(h), std::cos(h)};
}

// Distance from (x, z) to the runway rectangle of `a` (0 inside).
float runway_distance(const Airfield& a, const Turn& t, float x, float z) {
    const float dx = x - a.centre.x, dz = z - a.centre.z;
    // Into the runway's own axes: along (sin h, cos h), across (cos h, -sin h).
    const float along = dx * t.sin + dz * t.cos;
    const float across = dx * t.cos - dz * t.sin;
    const float ea = std::max(0.0f, std::abs(along) - a.length * 0.5f);
    const float ec = std::max(0.0f, std::abs(across) - a.width * 0.5f);
    return std::sqrt(ea * ea + ec * ec);
}

WorldLayout make_hills() {
    WorldLayout w;
    w.scenery = Scenery::Hills;
    w.half_size = 6000.0f;
    w.water_level = 0.0f;
    w.airfields = {
        {Vec3(0, 0, 0), 0.0f, 900.0f, 60.0f},
        {Vec3(600, 0, 5200), 90.0f, 900.0f, 60.0f},
        {Vec3(-4200, 0, 2400), 0.0f, 900.0f, 60.0f},
    };
    w.lakes = {
        {Vec2(1700, 1800), 420.0f}, {Vec2(-1500, 4300), 380.0f}, {Vec2(2600, -2500), 500.0f}};
    return w;
}

WorldLayout make_beach() {
    WorldLayout w;
    w.scenery = Scenery::Beach;
    w.half_size = 7000.0f;
    w.sea = true;
    w.water_level = 0.0f;
    w.airfields = {
        {Vec3(0, 4, 0), 0.0f, 900.0f, 60.0f},
        {Vec3(3000, 4, 4600), 90.0f, 900.0f, 60.0f},
        {Vec3(-3800, 4, 3000), 0.0f, 900.0f, 60.0f},
    };
    w.islands = {
        {Vec2(0, 0), 1100.0f, 70.0f},        {Vec2(3000, 4600), 900.0f, 60.0f},
        {Vec2(-3800, 3000), 1000.0f, 80.0f}, {Vec2(1800, 1900), 350.0f, 120.0f},
        {Vec2(-1500, -1800), 450.0f, 90.0f}, {Vec2(500, 3100), 300.0f, 150.0f},
    };
    return w;
}

}  // namespace

const WorldLayout& world_layout(Scenery scenery) {
    // Built on first use and kept until the program exits, so callers may hold on to the
    // reference.
    static const WorldLayout hills = make_hills();
    static const WorldLayout beach = make_beach();
    return scenery == Scenery::Hills ? hills : beach;
}

bool on_runway(const WorldLayout& world, float x, float z) {
    for (const auto& a : world.airfields)
        if (runway_distance(a, turn_of(a), x, z) <= 0.0f) return true;
    return false;
}

namespace {

// The ground's height; `turn(i)` gives the sine and cosine of airfield i's heading.
template <class Turns>
float height_at(const WorldLayout& world, float x, float z, const Turns& turn) {
    float h;
    if (world.sea) {
        // Islands rise from a sea bed 25 below the surface.
        h = world.water_level - 25.0f;
        for (const auto& isl : world.islands) {
            const float d = glm::length(Vec2(x, z) - isl.centre) / isl.radius;
            if (d >= 1.0f) continue;
            const float shape = smooth(1.0f - d);
            const float bumps = 0.6f + 0.4f * fbm(x, z, 7u);
            h = std::max(h, world.water_level - 25.0f + (isl.height + 25.0f) * shape * bumps);
        }
    } else {
        h = 320.0f * fbm(x, z, 3u) - 40.0f;
        for (const auto& lake : world.lakes) {
            const float d = glm::length(Vec2(x, z) - lake.centre) / lake.radius;
            if (d < 1.4f) {
                const float t = smooth(std::clamp((d - 0.7f) / 0.7f, 0.0f, 1.0f));
                h = (world.water_level - 18.0f) * (1.0f - t) +
                    std::max(h, world.water_level + 4.0f) * t;
            }
        }
        // Keep dry land above the lakes' level away from the lakes.
        if (h < world.water_level + 4.0f) {
            bool near_lake = false;
            for (const auto& lake : world.lakes)
                near_lake = near_lake || glm::length(Vec2(x, z) - lake.centre) < lake.radius * 1.4f;
            if (!near_lake) h = world.water_level + 4.0f + (h - world.water_level - 4.0f) * 0.05f;
        }
    }
    // Approach corridors: the ground stays under a gentle glide slope off both runway ends and
    // beside them, so every airfield can be reached low and slow.
    for (std::size_t i = 0; i < world.airfields.size(); ++i) {
        const Airfield& a = world.airfields[i];
        const Turn t = turn(i);
        const float dx = x - a.centre.x, dz = z - a.centre.z;
        const float along = std::abs(dx * t.sin + dz * t.cos);
        const float across = std::abs(dx * t.cos - dz * t.sin);
        const float cap = a.centre.y + std::max(0.0f, along - a.length * 0.5f) * 0.03f +
                          std::max(0.0f, across - 200.0f) * 0.5f;
        h = std::min(h, cap);
    }
    // Airfields sit on flat ground that blends into the land around them.
    for (std::size_t i = 0; i < world.airfields.size(); ++i) {
        const Airfield& a = world.airfields[i];
        const float d = runway_distance(a, turn(i), x, z);
        const float flat = 120.0f, blend = 500.0f;
        if (d < flat + blend) {
            const float t = smooth(std::clamp((d - flat) / blend, 0.0f, 1.0f));
            h = a.centre.y + (h - a.centre.y) * t;
        }
    }
    return h;
}

}  // namespace

TerrainBounds terrain_bounds(const WorldLayout& world) {
    // What height_at can give: the sea bed and the islands' tops, or the hills' noise (fbm is
    // 0 to 1); lakes, corridors and airfields only blend between heights within those.
    if (world.sea) {
        float top = world.water_level - 25.0f;
        for (const auto& isl : world.islands) top = std::max(top, isl.height);
        for (const auto& a : world.airfields) top = std::max(top, a.centre.y);
        return {world.water_level - 25.0f, top};
    }
    float low = std::min(-40.0f, world.water_level - 18.0f), high = 280.0f;
    for (const auto& a : world.airfields) {
        low = std::min(low, a.centre.y);
        high = std::max(high, a.centre.y);
    }
    return {low, high};
}

float terrain_height(const WorldLayout& world, float x, float z) {
    return height_at(world, x, z, [&](std::size_t i) { return turn_of(world.airfields[i]); });
}

// Keeps a reference, so the world must outlive the sampler, and its airfields must keep their
// order and count: turns_ is matched to them by index.
TerrainSampler::TerrainSampler(const WorldLayout& world) : world_(world) {
    for (const Airfield& a : world.airfields) {
        const Turn t = turn_of(a);
        turns_.emplace_back(t.sin, t.cos);
    }
}

float TerrainSampler::height(float x, float z) const {
    return height_at(world_, x, z, [&](std::size_t i) { return Turn{turns_[i].x, turns_[i].y}; });
}

}  // namespace ondrivel
