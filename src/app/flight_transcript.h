#pragma once
// A flight's transcript, the lines `ondrivel sim` prints: "t=<game seconds> <kind> <details>"
// for the scene, the mission, each of the mission controller's events and, once a second, the
// instruments ("state"). Times count from the moment the flight's scene was built, so a flight
// begun from the menu reads as one begun alone. sim and pilot print or pass on the lines, a
// recording keeps their digest, and a replay prints them again to show it flew the same.
//
// One per flight, made when the gameplay scene has been built (GameManager::Instance is set);
// it takes the controller's event hook for its life. Main thread; after_frame() after each
// frame.

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace ondrivel {

class PrefStore;

class FlightTranscript {
  public:
    // Each line as written, newline included, with its kind.
    using Sink = std::function<void(const std::string& kind, const std::string& line)>;

    // Writes the "scene" and "mission" lines at once.
    FlightTranscript(Engine& engine, int scene_index, int level, Sink sink);
    ~FlightTranscript();
    FlightTranscript(const FlightTranscript&) = delete;
    FlightTranscript& operator=(const FlightTranscript&) = delete;

    // Game seconds since the flight's scene was built.
    double time() const;
    double started_at() const { return started_at_; }
    void line(const std::string& kind, const std::string& details = {});
    // The "state" line when another second has passed; the "error" line of a mission that
    // could not be built.
    void after_frame();
    // 0 once the success panel opened, 1 once the failure panel did (or the mission could not
    // be built); -1 before.
    int result() const { return result_; }
    // Game seconds of the "complete" line; negative while the mission is not complete.
    double completed_at() const { return completed_at_; }
    int stars() const { return stars_; }
    int coins() const { return coins_; }
    // The failure panel's cause, as the "cause" line gave it.
    const std::string& cause() const { return cause_; }

  private:
    Engine& engine_;
    Sink sink_;
    double started_at_ = 0.0;
    double next_state_ = 1.0;
    int result_ = -1;
    double completed_at_ = -1.0;
    int stars_ = 0, coins_ = 0;
    std::string cause_;
};

// Prints transcript lines as sim does. A win's lines wait until the store has committed what
// they report: from the first "stars" or "unlocked" line, every line is held until the end of a
// frame finds nothing left to save, so a kill or a failing disk never leaves a win printed but
// not kept.
class TranscriptPrinter {
  public:
    TranscriptPrinter(PrefStore& prefs, std::ostream& out) : prefs_(prefs), out_(out) {}

    void operator()(const std::string& kind, const std::string& line);
    // After each frame.
    void release_if_saved();
    // What is printed goes out now (a window shows the flight as it goes).
    void flush();
    // At the end: what could not be saved is said instead of being reported as kept (true).
    // `time` is the transcript's time for that line.
    bool unsaved(double time);

  private:
    struct Held {
        bool progress;
        std::string text;
    };
    PrefStore& prefs_;
    std::ostream& out_;
    std::vector<Held> held_;
};

// One line as the transcript writes it: "t=12.35 kind details\n".
std::string transcript_line(double time, const std::string& kind, const std::string& details);

}  // namespace ondrivel
