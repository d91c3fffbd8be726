#pragma once
// A mark over the other aeroplane of the mission (the rival, the one escorted, the target),
// drawn over the 3D view in its role's colour: a chevron pointing down at it with its distance
// above. While the aeroplane is off the screen or behind the camera the mark is held inside
// the screen's edge on its side, the chevron pointing out toward it. It never lies behind a
// box of the HUD (the gauges, the mini-map, the banner, the readouts): it moves to the nearest
// place beside the box instead. Hidden while there is no such aeroplane.
//
// Sits on an element of the flight panel, anchored at the canvas's bottom left; its children
// are the chevron and the distance. Main thread, late step (after the cameras have moved).

#include <array>
#include <vector>

#include "platform/engine.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace ondrivel {

class PlaneMarker : public Behaviour<PlaneMarker> {
  public:
    PlaneMarker() : Behaviour(kLateUpdate) {}

    enum Side { kDown, kUp, kLeft, kRight };  // the way the chevron points

    Ref<Canvas> canvas;    // the canvas it is laid out on
    Ref<UiImage> chevron;  // its look, one picture per way it points
    std::array<ImagePtr, 4> chevrons;
    Ref<Text> distance;                       // world units to the aeroplane
    std::vector<Ref<GameObject>> keep_clear;  // HUD boxes it must not lie behind
    Vec4 rival_colour{1.0f}, escort_colour{1.0f}, target_colour{1.0f};
    Vec2 size{96.0f, 66.0f};  // canvas units; the chevron's tip at the bottom middle
    float lift = 6.0f;        // canvas units between the tip and the aeroplane on screen
    float edge_inset = 8.0f;  // canvas units kept free inside the screen's edge
    float gap = 4.0f;         // canvas units kept from a HUD box

    // What it marks (null: none), whether it shows, whether it is held at the edge, and where
    // it stands: its rectangle in canvas units (y up).
    GameObject* plane() const { return plane_.get(); }
    bool shown() const { return shown_; }
    bool at_edge() const { return at_edge_; }
    UiRect rect() const;

    void late_update() override;
    void visit_refs(RefVisitor& v) override {
        v(canvas);
        v(chevron);
        v(distance);
        v(keep_clear);
        v(plane_);
        v(camera_);
    }

  private:
    void find_plane_and_camera();
    void show(bool on);
    // The boxes to keep clear of, in this canvas's units.
    std::vector<UiRect> boxes() const;
    // `at` moved to the nearest place where it meets none of `boxes` and stays on the screen.
    Vec2 clear_of(Vec2 at, const std::vector<UiRect>& boxes, Vec2 screen) const;
    Ref<GameObject> plane_;
    Ref<Camera> camera_;
    bool looked_ = false;
    bool shown_ = false;
    bool at_edge_ = false;
    Vec2 at_{0.0f};  // the bottom middle, canvas units
};

// The chevron pointing `side` (PlaneMarker::Side), white with a dark rim, to be tinted
// (deferred: painted when first drawn).
ImagePtr marker_chevron(int side);

}  // namespace ondrivel
