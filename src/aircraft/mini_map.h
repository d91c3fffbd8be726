#pragma once
// The mini-map: a top-down orthographic camera that follows a target, drawn in a square in a
// corner of the screen under a frame. The map root's child 0 carries the camera, child 1 the
// canvas with the frame and the centre marker. Switching that canvas off (its Canvas
// component, or the child object) hides the map; the camera keeps following underneath and
// shows again at once when the canvas comes back.
//
// The camera height (how much ground the map shows) is kept in the float preference
// "MinimapCameraHeight" (500 when absent); zoom_in / zoom_out change and store it. Without a
// target it follows the player's aeroplane (CurrentAeroplane of platform/aircraft.h), looking
// again each frame until there is one. Main thread; late step.

#include <optional>

#include "platform/aircraft.h"
#include "platform/render.h"

namespace ondrivel {

class MiniMap : public Behaviour<MiniMap> {
  public:
    static constexpr const char* kHeightKey = "MinimapCameraHeight";
    static constexpr float kDefaultHeight = 500.0f;

    MiniMap() : Behaviour(kLateUpdate) {}

    Ref<GameObject> target;
    bool rotate_with_target = true;  // heading up; otherwise north (+Z) up
    float min_height = 150.0f;
    float max_height = 2500.0f;
    // Where the map goes when its frame has not been laid out (no UI running).
    ViewportRect fallback_viewport{0.77f, 0.58f, 0.21f, 0.37f};

    float height() const { return height_; }
    // Clamped to the limits and stored.
    void set_height(float h);
    void zoom_in() { set_height(height_ * 0.8f); }
    void zoom_out() { set_height(height_ * 1.25f); }
    // The canvas on child 1 is on: the map is on screen.
    bool shown() const;
    Camera* map_camera() const;
    // Where a world point lies on the map, from its centre in halves of the map (x to the right,
    // y up): on the map while both are within -1..1. Nothing without a target to follow.
    std::optional<Vec2> map_position(const Vec3& world) const;

    void start() override;
    void late_update() override;
    void visit_refs(RefVisitor& v) override { v(target); }

  private:
    float height_ = kDefaultHeight;
};

// The mini-map root "MiniMap" with its camera (child 0, "MiniMapCamera") and canvas
// (child 1, "MiniMapCanvas": the frame "MiniMapFrame" in the top right corner, an empty
// "GoalMark" for whoever knows where to go, and the player's "Marker" over it).
GameObject& build_mini_map(Engine& engine, GameObject* parent = nullptr);

}  // namespace ondrivel
