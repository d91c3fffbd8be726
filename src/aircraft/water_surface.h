#pragma once
// Moving water: a flat grid whose vertices rise and fall by a sum of sine waves every frame,
// with normals from the waves' slopes, so the surface and its lighting swell. The mesh is
// marked dynamic (streamed each frame). The texture scrolling on top of it belongs to the
// scene's water material.
//
// On its object's MeshRenderer (made at creation when absent). Main thread; per-frame step,
// game clock (a paused game has still water).

#include <vector>

#include "platform/component.h"
#include "platform/render.h"

namespace ondrivel {

class WaterSurface : public Behaviour<WaterSurface> {
  public:
    struct Wave {
        Vec2 direction{1.0f, 0.0f};  // travel direction in the XZ plane
        float amplitude = 0.5f;      // units
        float wavelength = 60.0f;    // units
        float speed = 6.0f;          // units/s
    };

    WaterSurface() : Behaviour(kUpdate) {}

    float size = 2000.0f;  // edge of the square surface, centred on the object
    int cells = 64;        // grid squares a side
    std::vector<Wave> waves{{{1.0f, 0.2f}, 0.6f, 90.0f, 7.0f},
                            {{-0.3f, 1.0f}, 0.35f, 45.0f, 5.0f},
                            {{0.7f, -0.7f}, 0.15f, 17.0f, 3.0f}};
    MaterialPtr material;  // used when the renderer is made here

    // Height of the surface above the object's origin at local (x, z) at game time t.
    float height_at(float x, float z, double t) const;
    const MeshPtr& mesh() const { return mesh_; }

    void awake() override;
    void update() override;

  private:
    void displace(double t);
    MeshPtr mesh_;
    std::vector<Vec3> rest_;
};

}  // namespace ondrivel
