#pragma once
// A recorded flight: what the game read from outside, frame by frame, while it flew one
// mission, so that flying the same inputs again flies the same flight. The game is
// deterministic: a frame's length, the keys, pad and touches fed before it, the virtual
// controls something outside the game wrote (a script's axis line, the test pilot, the pilot
// protocol), a full-screen ad holding the clock or taking the keys, and the app going to the
// background decide everything, once the flight starts from the same clocks, store, settings
// and held keys. Beside the inputs it keeps what came of them (the result and the
// transcript's digest, to tell a replay that flew otherwise) and the aeroplane's path at ten
// samples a second, which the ghost of a best run flies without a second simulation.
//
// The file is text, written whole and read whole:
//   ondrivel-replay 1                     format version
//   flight 1                              kFlightVersion of the game that flew it
//   game 0.9.0                            that game's version
//   level 3 / plane 0 / flown-by play
//   clock <time> <real time> <frames> <physics remainder> <time scale> <held 0|1>
//   screen 1280 720 / hud 1 / sticks <dead zone> <sensitivity> <invert 0|1>
//   bindings {"keys": ..., "pad": ..., "padAxes": ...}   (one line of the settings' JSON)
//   help 0|1                              the first flight's controls help may open
//   start-keys 44 80 / start-pad 0:1 / start-pads <six axes> / start-controls <four values>
//   start-taken 0|1                       the keys taken by a full-screen layer
//   pref <line>                           the preference store at the start, line by line as
//                                         the store writes its file
//   result won|lost|unfinished|timeout <completed at> <stars> <coins> "<cause>"
//   transcript <lines> <digest>
//   frames <count>
//   ... one line per frame (or "*N" for N frames with nothing new) ...
//   path <count>
//   ... "<t> <x> <y> <z> <qx> <qy> <qz> <qw>" per sample ...
//   end <digest of everything above, 16 hex digits>
// A frame's line is its tokens: "d<seconds>" or "n<nanoseconds>" sets the frame length (kept
// until set again), then its events in the order they came: k+44 k-44 (a key down, up),
// b+0 b-0 (a pad button), a2:0.5 (a pad axis), r (the pad went away), t+1:x,y t~1:x,y t-1:x,y
// tx1:x,y (a touch began, moved, ended, was cancelled), v0:0.3 (a virtual control written
// before the frame: 0 "Horizontal", 1 "vert", 2 "Vertical", 3 "Fire1"), X (a test pilot takes
// the controls), w0:0.3 (what it wrote during the frame), c"Name" (a script's click), P+ P-
// (app paused, resumed), H+ H- (game clock held, let go), T+ T- (keys taken, given back), L+ L-
// (the ad's loading panel shown, hidden), S1280x720 (the screen's size). Floats are written
// to round-trip exactly.
//
// Plain values and functions: any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/actions.h"
#include "platform/input.h"
#include "platform/math.h"

namespace ondrivel {

// The flight a recorded input flies: bump it with any change to the flight model, the
// missions, the mission rules or the controls' handling that makes the same keys fly another
// flight (the golden transcripts in tests/golden changing is the sign; a test holds this to
// them). A replay of another flight version is refused rather than shown flying wrongly.
inline constexpr int kFlightVersion = 2;
inline constexpr int kReplayFormat = 1;
// The most frames a replay holds (19 hours at 60 frames a second); a recording stops there.
inline constexpr std::size_t kMaxReplayFrames = std::size_t{1} << 22;

// The virtual controls the aeroplane flies by, as a replay numbers them.
inline constexpr std::array<const char*, 4> kReplayControls = {"Horizontal", "vert", "Vertical",
                                                               "Fire1"};
inline constexpr std::size_t kReplayBrakeControl = 3;  // a button; the others are axes

struct ReplayEvent {
    enum class Kind : std::uint8_t {
        Key,            // index: the key's place; on: down
        PadButton,      // index: the button; on: down
        PadAxis,        // index: the axis; x: its value
        PadReleased,    //
        Touch,          // index: id; phase; x, y: where
        Control,        // index into kReplayControls; x: the value (a button: 0 or 1)
        PilotTakes,     // a test pilot takes the controls before the frame
        PilotWrite,     // index, x: what it wrote in the frame, after its step
        Click,          // name: the button a script clicked
        AppPaused,      // on: paused
        ClockHeld,      // on: held
        InputTaken,     // on: taken
        LoadingAdvert,  // on: shown
        Screen,         // x, y: pixels
    };
    Kind kind = Kind::Key;
    bool on = false;
    int index = 0;
    TouchPhase phase = TouchPhase::Began;
    float x = 0.0f, y = 0.0f;
    std::string name;
    bool operator==(const ReplayEvent&) const = default;

    // An event of the fields most kinds use.
    static ReplayEvent of(Kind kind, bool on = false, int index = 0, float x = 0.0f,
                          float y = 0.0f) {
        ReplayEvent e;
        e.kind = kind;
        e.on = on;
        e.index = index;
        e.x = x;
        e.y = y;
        return e;
    }
};

struct ReplayFrame {
    double seconds = 0.0;  // real seconds, as the frame was given them
    std::vector<ReplayEvent> events;
    bool operator==(const ReplayFrame&) const = default;
};

struct PoseSample {
    float t = 0.0f;  // game seconds since the flight began
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool operator==(const PoseSample&) const = default;
};

struct ReplayHeader {
    int flight_version = kFlightVersion;
    std::string game_version;
    int level = 1;
    int plane = 0;
    std::string flown_by;  // "play", "script", "sim", "sim --bot", "pilot"
    // The clocks when the flight's scene had just been built.
    double time = 0.0, real_time = 0.0;
    std::uint64_t frame_count = 0;
    double physics_accumulator = 0.0, time_scale = 1.0;
    bool clock_held = false;
    int screen_width = 1280, screen_height = 720;
    float hud_scale = 1.0f;
    float dead_zone = 0.15f, stick_sensitivity = 1.0f;
    bool invert_pitch = false;
    Bindings bindings = default_bindings();
    bool help_on_first_flight = false;
    std::vector<Key> held_keys;
    std::vector<std::pair<PadButton, int>> held_pad;  // button, pads holding it
    std::array<float, kPadAxisCount> pad_axes{};
    std::array<float, kReplayControls.size()> controls{};
    bool input_taken = false;
    std::vector<std::string> prefs;  // the store's file, line by line
    bool operator==(const ReplayHeader&) const = default;
};

struct ReplayResult {
    // TimedOut: the run that flew it gave up waiting for a result (sim --seconds).
    enum class Outcome { Won, Lost, Unfinished, TimedOut };
    Outcome outcome = Outcome::Unfinished;
    double completed_at = -1.0;  // game seconds from the start to the completed mission
    int stars = 0, coins = 0;
    std::string cause;  // why it was lost, as the failure panel says
    std::uint64_t transcript_lines = 0;
    std::uint64_t transcript_digest = 0;
    bool operator==(const ReplayResult&) const = default;
};

struct Replay {
    ReplayHeader header;
    std::vector<ReplayFrame> frames;
    std::vector<PoseSample> path;
    ReplayResult result;
    bool operator==(const Replay&) const = default;
};

// What goes into a transcript digest and a file's: FNV-1a, 64 bits.
std::uint64_t replay_digest(std::string_view bytes, std::uint64_t seed = 14695981039346656037ull);
const char* outcome_name(ReplayResult::Outcome o);

std::string write_replay(const Replay& replay);

// Why a text is not a replay this game can fly.
struct ReplayProblem {
    enum class Kind {
        Damaged,      // not whole, not ours, or a line that does not read
        OtherFormat,  // a format version this game does not read
        OtherFlight,  // flown by another flight version (its inputs would fly otherwise)
    };
    Kind kind = Kind::Damaged;
    std::string message;  // one line: what, and where
};
// The whole text; on a problem nullopt and what it is.
std::optional<Replay> read_replay(const std::string& text, ReplayProblem& problem);
// Only the lines up to "frames" (what a list of best times needs); the digest is not checked.
std::optional<Replay> read_replay_header(const std::string& text, ReplayProblem& problem);

// Where the ghost is `t` game seconds into the flight: between the samples about it, on a
// smooth curve through them; the last sample past the end. False for an empty path.
bool pose_at(const std::vector<PoseSample>& path, float t, Vec3& position, Quat& rotation);

// Hundredths of a second, as best times are compared: two times shown alike are one time.
long long flight_time_hundredths(double seconds);

}  // namespace ondrivel
