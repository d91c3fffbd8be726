#pragma once
// `ondrivel replay FILE --window`: the recorded flight in a window, at the pace it was flown
// (each frame's recorded length), with the game's chase camera. P or Escape pauses, 1, 2 and 4
// set the speed, shown along the bottom of the window; the viewer's own keys and mouse never
// reach the flight. The transcript is printed as the flight goes. Main thread.

#include <iosfwd>

namespace ondrivel {

class GameRuntime;
class ReplayPlayer;
class TranscriptPrinter;

enum class ReplayWindowEnd {
    Flown,    // every frame was flown
    Closed,   // the viewer closed it before the end
    NoWindow  // no display, or a build without one (said on `err`)
};

ReplayWindowEnd show_replay_in_window(GameRuntime& runtime, ReplayPlayer& player,
                                      TranscriptPrinter& printer, std::ostream& err);

}  // namespace ondrivel
