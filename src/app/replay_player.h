#pragma once
// Flies a recorded flight again. The runtime it runs in starts from the recording's store,
// settings and controls help (make it with ReplayFolder and replay_runtime_options, then
// apply_replay_settings); begin() puts back the clocks, the held keys, the virtual controls and
// the screen as they stood when the flight's scene was built, and builds it. Each step() then
// gives the game one recorded frame: the frame's inputs before it, a test pilot's writes in its
// step, and what a full-screen layer left after it, so the flight and its transcript come out
// as recorded; matches() compares the transcript with the recording's digest.
//
// A full-screen ad of the recording shows as a plain layer that holds the clock and takes the
// keys and touches as the ad did, over the same frames. Main thread.

#include <filesystem>
#include <memory>
#include <string>

#include "app/flight_transcript.h"
#include "engine/replay_file.h"

namespace ondrivel {

class GameRuntime;
struct RuntimeOptions;

// A folder of the replay's own for its store and log, made from the recording's store and
// removed with the object: a replay never touches the player's data.
class ReplayFolder {
  public:
    explicit ReplayFolder(const Replay& replay);
    ~ReplayFolder();
    ReplayFolder(const ReplayFolder&) = delete;
    ReplayFolder& operator=(const ReplayFolder&) = delete;
    // Empty when it could not be made (problem() says why).
    const std::filesystem::path& path() const { return path_; }
    const std::string& problem() const { return problem_; }

  private:
    std::filesystem::path path_;
    std::string problem_;
};

// What a replay's runtime is made with, on top of the command line's assets.
void set_replay_runtime_options(const Replay& replay, const ReplayFolder& folder,
                                RuntimeOptions& options);
// The recording's controls, sticks and HUD size, over the runtime's own.
void apply_replay_settings(GameRuntime& runtime, const Replay& replay);

class ReplayPlayer {
  public:
    ReplayPlayer(GameRuntime& runtime, std::shared_ptr<const Replay> replay,
                 FlightTranscript::Sink sink);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Between frames, once: false with one line in `problem` when the start cannot be made.
    bool begin(std::string& problem);
    // Flies the next recorded frame; false once the flight is over (every frame flown, or the
    // flight ended sooner: a result panel, another scene).
    bool step();
    bool finished() const { return finished_; }
    std::size_t frames_flown() const { return next_; }
    std::size_t frame_count() const { return replay_->frames.size(); }
    // Game seconds since the flight began.
    double flight_time() const;
    const Replay& replay() const { return *replay_; }
    FlightTranscript* transcript() { return transcript_.get(); }

    // Whether the transcript so far is the recording's, line for line (by its digest).
    bool matches() const;
    std::uint64_t lines() const { return lines_; }
    std::uint64_t digest() const { return digest_; }
    // What did not go as recorded beyond the transcript (a recorded click that found no
    // button); empty while nothing.
    const std::string& problem() const { return problem_; }

    // The replay's stand-in pilot calls this from its step.
    void pilot_step();

  private:
    void apply(const ReplayEvent& e);
    void apply_after(const ReplayEvent& e);
    void show_overlay(bool shown);
    void end_transcript();

    GameRuntime& runtime_;
    std::shared_ptr<const Replay> replay_;
    FlightTranscript::Sink sink_;
    std::unique_ptr<FlightTranscript> transcript_;
    std::size_t next_ = 0;
    double ended_at_ = 0.0;
    bool begun_ = false;
    bool finished_ = false;
    bool scene_built_ = false;
    std::uint64_t lines_ = 0;
    std::uint64_t digest_ = replay_digest("");
    std::string problem_;
    Ref<GameObject> overlay_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace ondrivel
