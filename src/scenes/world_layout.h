#pragma once
// The two worlds the missions are flown in: where the airfields, lakes, sea and islands lie and
// the height of the ground at any point. Pure functions of the scenery, so the drawn terrain, the
// physics heightfield, the mission files and the map preview all agree.

#include <vector>

#include "mission/MissionCatalogue.h"
#include "platform/math.h"

namespace ondrivel {

struct Airfield {
    Vec3 centre{0.0f};     // middle of the runway, on its surface
    float heading = 0.0f;  // degrees about Y; 0 runs along +Z
    float length = 900.0f;
    float width = 60.0f;
};

struct Lake {
    Vec2 centre{0.0f};  // x, z
    float radius = 300.0f;
};

struct Island {
    Vec2 centre{0.0f};
    float radius = 600.0f;
    float height = 60.0f;  // highest ground above the sea
};

struct WorldLayout {
    Scenery scenery = Scenery::Hills;
    float half_size = 5000.0f;  // the ground spans -half_size..half_size in x and z
    bool sea = false;           // beach: the sea surface at y = 0 everywhere off the islands
    float water_level = 0.0f;   // lakes and sea
    std::vector<Airfield> airfields;
    std::vector<Lake> lakes;
    std::vector<Island> islands;
};

const WorldLayout& world_layout(Scenery scenery);
// Ground height at (x, z); below water_level where there is water.
float terrain_height(const WorldLayout& world, float x, float z);
// terrain_height at many points of one world (a grid): the same heights, bit for bit, with
// each runway's heading turned into a sine and cosine once rather than at every point.
class TerrainSampler {
  public:
    explicit TerrainSampler(const WorldLayout& world);
    float height(float x, float z) const;

  private:
    const WorldLayout& world_;
    std::vector<Vec2> turns_;  // sine, cosine of each airfield's heading
};
// The least and greatest height terrain_height can give anywhere in the world.
struct TerrainBounds {
    float low, high;
};
TerrainBounds terrain_bounds(const WorldLayout& world);
// True where (x, z) lies on an airfield's runway rectangle.
bool on_runway(const WorldLayout& world, float x, float z);

}  // namespace ondrivel
