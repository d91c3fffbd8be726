#pragma once
// A level's tile in the level selection: shows the best stars earned on that level (the
// wallet's best_stars, 0 to 3) as lit stars, and the time of its best run (platform/
// best_runs.h) under them, each time the tile shows. A locked level shows neither (its
// padlock takes their place). Main thread; on enable.

#include <vector>

#include "platform/object.h"
#include "platform/ui.h"

namespace ondrivel {

class LevelTile : public Behaviour<LevelTile> {
  public:
    LevelTile() : Behaviour(kNoSteps) {}

    int level = 1;
    Ref<GameObject> star_row;         // shown for an open level
    std::vector<Ref<UiImage>> stars;  // lit from the left, one per star earned
    Ref<Text> best_time;              // "BEST 1:42.35"; hidden while no run is kept
    Vec4 lit{1.0f, 0.8f, 0.22f, 1.0f};
    Vec4 unlit{0.3f, 0.33f, 0.42f, 1.0f};

    // The stars as stored, clamped to 0..3.
    int best_stars() const;
    void refresh();
    void on_enable() override { refresh(); }
    void visit_refs(RefVisitor& v) override {
        v(star_row);
        v(best_time);
        for (auto& s : stars) v(s);
    }
};

}  // namespace ondrivel
