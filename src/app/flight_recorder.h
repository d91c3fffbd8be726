#pragma once
// Records every flight of a run as a replay (engine/replay_file.h), from the moment the
// gameplay scene has been built to its success or failure panel, or to whatever ends it sooner
// (another scene, the end of the run): each frame's real length, what the front end fed the
// input before it, the virtual controls something outside the game wrote between frames, what
// a test pilot writes in its step, full-screen layers over the game and the app's pauses, with
// the aeroplane's path for a ghost and the transcript's digest to check a replay by.
//
// As each flight ends it is kept: in the run's --record file (the second flight of a run in
// FILE-2, and so on), as the data folder's last flight, and as the level's best run when it won
// faster than the kept one; the success panel then says NEW BEST.
//
// One per run, made once the runtime exists and before the first scene is built: until it goes
// it is the engine's FrameTap, the input's feed tap and the engine's FlightRecorder service
// (through which a script's clicks and a test pilot reach it). Main thread.

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/flight_transcript.h"
#include "engine/frame_tap.h"
#include "engine/replay_file.h"
#include "platform/engine.h"

namespace ondrivel {

class PrefStore;
class ReplayStore;
class UiSystem;

class FlightRecorder : public FrameTap, public InputFeedTap {
  public:
    struct Options {
        std::string flown_by;               // "play", "script", "sim", "pilot"
        std::filesystem::path record_file;  // --record; empty for none
        ReplayStore* store = nullptr;       // the data folder's replays; null keeps none there
        bool help_on_first_flight = false;  // the runtime's, which the replay must match
    };

    FlightRecorder(Engine& engine, PrefStore& prefs, UiSystem* ui, Options options);
    // Takes its taps away; a flight still being flown is kept as it stands (see finish()).
    ~FlightRecorder() override;
    FlightRecorder(const FlightRecorder&) = delete;
    FlightRecorder& operator=(const FlightRecorder&) = delete;

    // Every flight's transcript lines also go to `sink` (sim prints them, pilot reports them).
    void set_transcript_sink(FlightTranscript::Sink sink) { sink_ = std::move(sink); }
    // The transcript of the flight being flown; null between flights.
    FlightTranscript* transcript() { return flight_ ? flight_->transcript.get() : nullptr; }
    bool flying() const { return flight_.has_value(); }

    // A test pilot takes the controls of the aeroplane: `add` puts it on `plane`, and what it
    // writes in its step is recorded from the next frame on.
    void add_test_pilot(GameObject& plane, const std::function<void(GameObject&)>& add);
    // A script clicked the button `name` between frames.
    void clicked(const std::string& name);
    // The run is over: the flight being flown is kept, unfinished (or timed out: the run gave
    // up waiting for a result). Also called on destruction.
    void finish(bool timed_out = false);

    // What became of the flights that ended, for the command to report.
    struct Kept {
        int level = 0;
        ReplayResult result;
        double ended_at = 0.0;              // game seconds from the flight's start to its end
        std::filesystem::path record;       // the --record file written; empty when none
        bool best = false;                  // kept as the level's new best
        std::vector<std::string> problems;  // files that should have been written and were not
    };
    const std::vector<Kept>& kept() const { return kept_; }

    // The tap components call these from their steps.
    void pilot_step_begins();
    void pilot_step_ended();

    // FrameTap and InputFeedTap.
    void frame_begins(double real_seconds) override;
    void frame_ended() override;
    void app_paused(bool paused) override;
    bool key(Key key, bool pressed) override;
    bool pad_button(PadButton button, bool pressed) override;
    bool pad_axis(PadAxis axis, float value) override;
    bool pad_released() override;
    bool touch(int id, TouchPhase phase, Vec2 position) override;

  private:
    struct Flight {
        Replay replay;
        std::unique_ptr<FlightTranscript> transcript;
        std::uint64_t digest = replay_digest("");
        std::uint64_t lines = 0;
        bool building_frame = true;  // the frame that built the scene has not ended yet
        std::array<float, kReplayControls.size()> controls{};
        std::array<float, kReplayControls.size()> before_pilot{};
        Vec2 screen{0.0f};
        bool held = false, taken = false, loading = false;
        double next_pose = 0.0;
    };
    void on_scene(int index);
    void begin_flight();
    void end_flight(ReplayResult::Outcome outcome);
    void keep(const Replay& replay);
    void on_line(const std::string& kind, const std::string& line);
    void sample_pose();
    void note_overlays(Flight& f);
    std::array<float, kReplayControls.size()> controls() const;
    bool loading_advert_shown() const;
    void push(ReplayEvent e);

    Engine& engine_;
    PrefStore& prefs_;
    UiSystem* ui_;
    Options options_;
    FlightTranscript::Sink sink_;
    std::optional<Flight> flight_;
    std::vector<ReplayEvent> pending_;  // fed since the last frame began, for the next one
    std::vector<Kept> kept_;
    int flights_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The --record file of a run's `n`-th flight: FILE itself for the first, then FILE-2.odr...
std::filesystem::path numbered_record_file(const std::filesystem::path& file, int n);

}  // namespace ondrivel
