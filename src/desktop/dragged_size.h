#pragma once
// Tells a window size the player dragged from the sizes the game set itself: a size is worth
// remembering once the window has kept it for a moment (a drag passes through many), while it
// was a plain window (full screen, maximised or minimised sizes are the desktop's, not the
// player's), and only if the settings file would take it back. Main thread; times in seconds
// of any steady clock.

#include <optional>
#include <utility>

#include "platform/settings.h"

namespace ondrivel {

class DraggedSize {
  public:
    using Size = std::pair<int, int>;

    // `start` is the size the window opened at; `settle` how long a size must stay.
    DraggedSize(Size start, double settle) : last_(start), settle_(settle) {}

    // Each frame: the window's size now, and whether it is a plain window. Returns the size
    // to remember, once per settled size.
    std::optional<Size> seen(Size size, bool windowed, double now);
    // A size the game set itself (a size chosen from the list): not the player's drag.
    void known(Size size);
    // At the end of the run: the size of a drag that had not settled yet, when the window is
    // still a plain one, so that closing the window straight after a drag keeps it too.
    std::optional<Size> settle_now(bool windowed);

  private:
    Size last_;
    double since_ = 0.0;
    double settle_;
    bool reported_ = true;
};

}  // namespace ondrivel
