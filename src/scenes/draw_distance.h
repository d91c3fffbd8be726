#pragma once
// The gameplay scene's draw distance follows the player's graphics quality: the fog and the
// main camera's far plane come in to 80 % of the built distances on medium and 60 % on low,
// so less of the world is drawn, and the terrain takes its coarser steps that much nearer. Polls
// the Settings service once a frame (a compare), so a change on the settings screen shows at once.

#include <memory>
#include <vector>

#include "platform/object.h"
#include "platform/render.h"
#include "platform/settings.h"

namespace ondrivel {

// The share of the built draw distance a quality keeps.
float draw_distance_share(GraphicsQuality q);

class DrawDistance : public Behaviour<DrawDistance> {
  public:
    DrawDistance() : Behaviour(kUpdate) {}
    Ref<RenderSettings> look;
    Ref<Camera> camera;

    void start() override;
    void update() override;

  private:
    void apply(GraphicsQuality q);
    float fog_start_ = 0.0f, fog_end_ = 0.0f, far_plane_ = 0.0f;
    struct TerrainSteps {
        std::weak_ptr<PatchLod> lod;
        float distances[PatchLod::kLevels - 1];
    };
    std::vector<TerrainSteps> terrain_;
    bool applied_ = false;
    GraphicsQuality quality_ = GraphicsQuality::High;
};

}  // namespace ondrivel
