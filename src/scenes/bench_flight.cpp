#include "scenes/bench_flight.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "aircraft/chase_camera.h"
#include "aircraft/mini_map.h"
#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"
#include "scenes/world_layout.h"

namespace ondrivel {

namespace {

struct PathPoint {
    double at;      // progress, 0 to 1
    Vec3 position;  // the view's height is kept above the ground in between
    float yaw;      // degrees about Y, 0 along +Z
    float pitch;    // degrees, positive looks down
};

// Kept on the camera so the path is worked out once per scene.
class BenchFlightPath : public Behaviour<BenchFlightPath> {
  public:
    std::vector<PathPoint> keys;
    Scenery scenery = Scenery::Hills;
};

float yaw_of(Vec3 d) {
    return glm::degrees(std::atan2(d.x, d.z));
}

Vec3 along(float yaw_degrees) {
    const float y = glm::radians(yaw_degrees);
    return Vec3(std::sin(y), 0.0f, std::cos(y));
}

// Open water to fly over: the nearest lake, or the nearest point of sea on a ring round the
// start whose neighbourhood is all sea.
Vec2 water_spot(const WorldLayout& w, Vec2 from) {
    if (!w.sea) {
        Vec2 best = w.lakes.empty() ? from : w.lakes.front().centre;
        for (const Lake& l : w.lakes)
            if (glm::length(l.centre - from) < glm::length(best - from)) best = l.centre;
        return best;
    }
    for (float radius = 1500.0f; radius < w.half_size; radius += 500.0f) {
        for (int i = 0; i < 24; ++i) {
            const float a = glm::two_pi<float>() * static_cast<float>(i) / 24.0f;
            const Vec2 p = from + radius * Vec2(std::sin(a), std::cos(a));
            bool open = true;
            for (float dx = -600.0f; dx <= 600.0f && open; dx += 200.0f)
                for (float dz = -600.0f; dz <= 600.0f && open; dz += 200.0f)
                    open = terrain_height(w, p.x + dx, p.y + dz) < w.water_level;
            if (open) return p;
        }
    }
    return from;
}

std::vector<PathPoint> make_path(const WorldLayout& w, Vec3 start, float heading) {
    const Vec3 ahead = along(heading);
    const Vec3 up(0.0f, 1.0f, 0.0f);
    std::vector<PathPoint> k;
    // Take-off along the runway, climbing out.
    k.push_back({0.0, start - 16.0f * ahead + 5.0f * up, heading, 6.0f});
    k.push_back({0.08, start + 250.0f * ahead + 8.0f * up, heading, 3.0f});
    k.push_back({0.22, start + 1200.0f * ahead + 200.0f * up, heading, -4.0f});
    // High over the scenery, turning slowly through a third of the horizon: the busiest views.
    const Vec3 high = start + 1800.0f * ahead + 350.0f * up;
    k.push_back({0.32, high, heading + 20.0f, 8.0f});
    k.push_back({0.6, high + 300.0f * along(heading + 90.0f), heading + 140.0f, 8.0f});
    // Down to the water and low across it.
    const Vec3 from = k.back().position;
    const Vec2 spot = water_spot(w, Vec2(from.x, from.z));
    Vec3 dir = Vec3(spot.x, 0.0f, spot.y) - Vec3(from.x, 0.0f, from.z);
    if (glm::length(dir) < 1.0f) dir = ahead;
    dir = glm::normalize(dir);
    const Vec3 over(spot.x, w.water_level + 12.0f, spot.y);
    k.push_back({0.68, over - 1400.0f * dir + 120.0f * up, yaw_of(dir), 6.0f});
    k.push_back({0.8, over - 500.0f * dir, yaw_of(dir), 2.0f});
    k.push_back({1.0, over + 700.0f * dir, yaw_of(dir), 1.0f});
    // Yaws unwrapped, so the view turns the short way between keys.
    for (std::size_t i = 1; i < k.size(); ++i) {
        while (k[i].yaw - k[i - 1].yaw > 180.0f) k[i].yaw -= 360.0f;
        while (k[i].yaw - k[i - 1].yaw < -180.0f) k[i].yaw += 360.0f;
    }
    return k;
}

}  // namespace

bool fly_bench_path(Engine& engine, double progress) {
    GameManager* gm = GameManager::Instance;
    GameObject* camera = engine.find("MainCamera");
    if (!gm || !camera || !gm->CurrentPlane.get()) return false;
    auto* path = camera->get_component<BenchFlightPath>();
    if (!path) {
        GameObject* plane = gm->CurrentPlane.get();
        path = &camera->add_component<BenchFlightPath>();
        path->scenery = MissionCatalogue::scenery(gm->CurrentLevelNumber);
        path->keys = make_path(world_layout(path->scenery), plane->transform().position(),
                               yaw_of(plane->transform().forward()));
        if (auto* chase = camera->get_component<ChaseCamera>()) chase->set_enabled(false);
        if (auto* map = engine.find_component<MiniMap>()) map->target = Ref<GameObject>(camera);
    }
    const std::vector<PathPoint>& k = path->keys;
    const double t = std::clamp(progress, 0.0, 1.0);
    std::size_t i = 1;
    while (i + 1 < k.size() && k[i].at < t) ++i;
    const float f = static_cast<float>((t - k[i - 1].at) / (k[i].at - k[i - 1].at));
    Vec3 p = glm::mix(k[i - 1].position, k[i].position, f);
    const WorldLayout& w = world_layout(path->scenery);
    p.y = std::max(p.y, std::max(terrain_height(w, p.x, p.z), w.water_level) + 5.0f);
    camera->transform().set_position(p);
    camera->transform().set_euler_angles(
        Vec3(glm::mix(k[i - 1].pitch, k[i].pitch, f), glm::mix(k[i - 1].yaw, k[i].yaw, f), 0.0f));
    return true;
}

}  // namespace ondrivel
