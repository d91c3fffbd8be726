#pragma once
// The where-to-go line's mark on the mini-map: a dot over the thing the line points at, held
// at the map's edge, on the side to turn to, while it lies beyond what the map shows. Hidden
// with nothing left to fly to. Sits on an element of the map's frame (its children are the
// dot's look); main thread, late step.

#include "aircraft/mini_map.h"
#include "objectives/WayPointer.h"

namespace ondrivel {

class MapMark : public Behaviour<MapMark> {
  public:
    MapMark() : Behaviour(kLateUpdate) {}

    Ref<WayPointer> pointer;
    Ref<MiniMap> map;
    float half_frame = 115.0f;  // units from the frame's middle to its edge
    float edge_inset = 9.0f;    // a held mark's middle this far inside the edge

    bool shown() const { return shown_; }
    bool at_edge() const { return at_edge_; }

    void late_update() override;
    void visit_refs(RefVisitor& v) override {
        v(pointer);
        v(map);
    }

  private:
    bool shown_ = false;
    bool at_edge_ = false;
};

}  // namespace ondrivel
