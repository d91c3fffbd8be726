#pragma once
// The player's best run of each level: of the flights that won it, the one with the shortest
// time from the start to the completed mission, kept as its replay beside the progress store
// (the ghost of the gameplay scene flies it). Level selection shows its time on each tile.
//
// An engine service (engine.service<BestRuns>()), installed by whoever runs the game with a
// data folder; without one no best time shows. Main thread.

#include <optional>

namespace ondrivel {

class BestRuns {
  public:
    virtual ~BestRuns() = default;
    // Game seconds from the start of the level's best run to its completed mission; none while
    // no run is kept (or the kept one was flown by a game whose flight differs).
    virtual std::optional<double> best_time(int level) = 0;
};

}  // namespace ondrivel
