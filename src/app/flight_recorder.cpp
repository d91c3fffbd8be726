/*
 * Turns a flight into a replay, frame by frame, and stores it when the flight ends. Building the
 * recorded scene takes a snapshot of the starting state; after that frame_begins opens a frame
 * with the input queued since the last one, and frame_ended adds what changed during it and looks
 * for a result. Writes to the controls from outside are found by comparing with values remembered
 * at the end of the previous frame, so the order in which these are refreshed decides what is
 * recorded. end_flight takes the finished replay out of the flight state, and keep writes it to
 * the record file and the replay store.
 */
#include "app/flight_recorder.h"

#include "engine/pref_store.h"
#include "engine/replay_store.h"
#include "mission/GameManager.h"
#include "platform/ui.h"
#include "progress/FlightTime.h"
#include "ui/ui_system.h"

namespace ondrivel {

namespace {

constexpr double kRecordedPoseInterval = 0.1;  // game seconds between two samples of the path
constexpr int kRecordedScene = 2;

using RecordedKind = ReplayEvent::Kind;

// On each side of a test pilot in the step order: what it found and what it left, so that
// only its own writes are recorded.
class PilotTapBefore : public Behaviour<PilotTapBefore> {
  public:
    PilotTapBefore() : Behaviour(kUpdate) {}
    void update() override {
        // The service is looked up at each step because the plane may outlast the recorder, whose
        // destructor clears the service; the step then does nothing.
        if (auto* r = engine().service<FlightRecorder>()) r->pilot_step_begins();
    }
};
class PilotTapAfter : public Behaviour<PilotTapAfter> {
  public:
    PilotTapAfter() : Behaviour(kUpdate) {}
    void update() override {
        if (auto* r = engine().service<FlightRecorder>()) r->pilot_step_ended();
    }
};

// Searches depth first and returns the first match, or null when there is none. The starting
// object's own name is not compared, and the loop relies on child() giving null past the last
// child.
GameObject* descendant_named(GameObject& o, const std::string& name) {
    for (std::size_t i = 0; GameObject* c = o.child(i); ++i) {
        if (c->name() == name) return c;
        if (GameObject* found = descendant_named(*c, name)) return found;
    }
    return nullptr;
}

}  // namespace

std::filesystem::path numbered_record_file(const std::filesystem::path& file, int n) {
    if (n <= 1) return file;
    // For "runs/a.odr" and 2 this gives "runs/a-2.odr". The += operator appends to the name
    // itself, where /= would start a new path component.
    std::filesystem::path out = file.parent_path() / file.stem();
    out += "-" + std::to_string(n);
    out += file.extension();
    return out;
}

FlightRecorder::FlightRecorder(Engine& engine, PrefStore& prefs, UiSystem* ui, Options options)
    : engine_(engine), prefs_(prefs), ui_(ui), options_(std::move(options)) {
    engine_.set_service<FrameTap>(this);
    engine_.set_service<FlightRecorder>(this);
    engine_.input().set_feed_tap(this);
    // The engine keeps its listeners for its whole life; this one outlives the recorder idle.
    std::weak_ptr<bool> alive = alive_;
    // The recorder holds the one shared reference and the listener a weak one, so after
    // destruction lock() fails and the dangling this is not used.
    engine_.add_scene_listener([this, alive](int index) {
        if (alive.lock()) on_scene(index);
    });
}

FlightRecorder::~FlightRecorder() {
    // The flight is ended first, while everything is still connected. Each tap is then cleared
    // only if it is still this recorder's, so that one installed later by another object stays.
    finish();
    if (engine_.service<FrameTap>() == this) engine_.set_service<FrameTap>(nullptr);
    if (engine_.service<FlightRecorder>() == this) engine_.set_service<FlightRecorder>(nullptr);
    if (engine_.input().feed_tap() == this) engine_.input().set_feed_tap(nullptr);
}

std::array<float, kReplayControls.size()> FlightRecorder::controls() const {
    std::array<float, kReplayControls.size()> v{};
    const Input& in = engine_.input();
    // The brake is read as a button and turned into 1 or 0, so that all controls can be compared
    // and stored as floats.
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = i == kReplayBrakeControl ? (in.button(kReplayControls[i]) ? 1.0f : 0.0f)
                                        : in.axis(kReplayControls[i]);
    return v;
}

bool FlightRecorder::loading_advert_shown() const {
    const GameManager* gm = GameManager::Instance;
    const GameObject* panel = gm ? gm->LoadingAdvert.get() : nullptr;
    return panel && panel->active_self();
}

// Queued events wait for the next frame_begins, which puts them into the new frame or, when no
// flight is on, throws them away.
void FlightRecorder::push(ReplayEvent e) {
    pending_.push_back(std::move(e));
}

void FlightRecorder::on_scene(int index) {
    // A flight still open when a scene is built has lost its own scene, so it is closed before
    // begin_flight can replace it.
    if (flight_) end_flight(ReplayResult::Outcome::Unfinished);
    if (index == kRecordedScene && GameManager::Instance) begin_flight();
}

void FlightRecorder::begin_flight() {
    GameManager& gm = *GameManager::Instance;
    // From here on flight_ is set, and f stays valid until end_flight resets it.
    Flight& f = flight_.emplace();
    ReplayHeader& h = f.replay.header;
    h.game_version = ONDRIVEL_VERSION;
    h.level = gm.CurrentLevelNumber;
    h.plane = gm.PlayerNO;
    h.flown_by = options_.flown_by;
    const FlightClock clock = flight_clock(engine_);
    h.time = clock.time;
    h.real_time = clock.real_time;
    h.frame_count = clock.frames;
    h.physics_accumulator = clock.physics_accumulator;
    h.time_scale = clock.time_scale;
    h.clock_held = clock.held;
    // Without a UI there is no screen to ask, so a fixed size and a HUD scale of 1 are recorded.
    const Vec2 screen = ui_ ? ui_->screen_size() : Vec2(1280.0f, 720.0f);
    h.screen_width = static_cast<int>(screen.x);
    h.screen_height = static_cast<int>(screen.y);
    h.hud_scale = ui_ ? ui_->hud_scale() : 1.0f;
    Input& in = engine_.input();
    h.dead_zone = in.stick_tuning().dead_zone;
    h.stick_sensitivity = in.stick_tuning().sensitivity;
    h.invert_pitch = in.stick_tuning().invert_pitch;
    h.bindings = in.bindings();
    h.help_on_first_flight = options_.help_on_first_flight;
    // Keys and pad buttons already down get no press event during the flight, so they have to be
    // in the header. Key index 0 is left out.
    for (int k = 1; k < kKeyCount; ++k)
        if (in.raw_key_held(static_cast<Key>(k))) h.held_keys.push_back(static_cast<Key>(k));
    for (int b = 0; b < kPadButtonCount; ++b)
        if (const int n = in.raw_pad_presses(static_cast<PadButton>(b)); n > 0)
            h.held_pad.emplace_back(static_cast<PadButton>(b), n);
    for (int a = 0; a < kPadAxisCount; ++a)
        h.pad_axes[static_cast<std::size_t>(a)] = in.pad_axis(static_cast<PadAxis>(a));
    // The header and the running comparison start from the same values, so the first frame records
    // only what changed after this point.
    f.controls = controls();
    h.controls = f.controls;
    h.input_taken = in.taken_next_frame();
    // The map puts the preferences in key order, so the text does not depend on the order in which
    // the store lists them.
    std::map<std::string, PrefStore::Value> values;
    for (auto& e : prefs_.entries()) values.emplace(e.key, e.value);
    const std::string text = PrefStore::serialise(values);
    // Cuts the text into lines without their newlines: "a\nb\n" gives "a" and "b", with no empty
    // line at the end. If the last line has no newline, nl is npos and substr simply stops at the
    // end of the text.
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t nl = text.find('\n', from);
        h.prefs.push_back(text.substr(from, nl - from));
        from = nl == std::string::npos ? text.size() : nl + 1;
    }
    f.screen = screen;
    f.held = clock.held;
    f.taken = h.input_taken;
    f.loading = loading_advert_shown();
    f.transcript = std::make_unique<FlightTranscript>(
        engine_, kRecordedScene, h.level,
        [this](const std::string& kind, const std::string& line) { on_line(kind, line); });
    // Must follow the creation of the transcript, whose clock it reads. If the plane exists
    // already, this gives the path its first point.
    sample_pose();
}

void FlightRecorder::on_line(const std::string& kind, const std::string& line) {
    if (flight_) {
        // The digest so far is fed into the next one, so it covers all the lines of the flight in
        // their order.
        flight_->digest = replay_digest(line, flight_->digest);
        ++flight_->lines;
        if (kind == "panel" && line.find("MC_Panel") != std::string::npos && options_.store &&
            options_.store->writable()) {
            const double t = flight_->transcript->completed_at();
            GameManager* gm = GameManager::Instance;
            GameObject* panel = gm ? gm->MC_Panel.get() : nullptr;
            GameObject* label = panel ? descendant_named(*panel, "NewBest") : nullptr;
            // This has to be asked before the flight is kept: once end_flight has stored a best
            // run, the comparison would be with this very time.
            if (label && options_.store->beats_best(flight_->replay.header.level, t)) {
                if (auto* text = label->get_component_in_children<Text>(true))
                    text->text = "NEW BEST  " + flight_time_text(t);
                label->set_active(true);
            }
        }
    }
    // Outside the test above, so the sink gets its lines whether or not a flight is being
    // recorded.
    if (sink_) sink_(kind, line);
}

void FlightRecorder::sample_pose() {
    Flight& f = *flight_;
    const GameManager* gm = GameManager::Instance;
    const GameObject* plane = gm ? gm->CurrentPlane.get() : nullptr;
    if (!plane) return;
    const double t = f.transcript->time();
    // Without a plane nothing is sampled and next_pose stays put. The small tolerance accepts a
    // time that rounding left just short of the mark.
    if (t + 1e-9 < f.next_pose) return;
    // Moves to the next multiple of 0.1 after t: at 0.25 the quotient is 2.5, its floor 2, and the
    // next sample is due at 0.3. A long frame gives one sample, with no catching up. The 1e-6
    // makes a time a hair under 0.3 count as 0.3, so the next mark is 0.4 and not 0.3 again.
    f.next_pose = (std::floor(t / kRecordedPoseInterval + 1e-6) + 1.0) * kRecordedPoseInterval;
    f.replay.path.push_back(
        {static_cast<float>(t), plane->transform().position(), plane->transform().rotation()});
}

void FlightRecorder::note_overlays(Flight& f) {
    // What a full-screen ad left for the next frame: the clock held, the keys taken, its
    // loading panel over the flight.
    const bool held = engine_.time().held();
    const bool taken = engine_.input().taken_next_frame();
    const bool loading = loading_advert_shown();
    // Needs a frame that frame_begins has already added. Only changes are stored, so a layer that
    // stays up for many frames gives one event when it comes and one when it goes.
    ReplayFrame& frame = f.replay.frames.back();
    if (loading != f.loading)
        frame.events.push_back(ReplayEvent::of(RecordedKind::LoadingAdvert, loading));
    if (taken != f.taken) frame.events.push_back(ReplayEvent::of(RecordedKind::InputTaken, taken));
    if (held != f.held) frame.events.push_back(ReplayEvent::of(RecordedKind::ClockHeld, held));
    f.held = held;
    f.taken = taken;
    f.loading = loading;
}

void FlightRecorder::frame_begins(double real_seconds) {
    // A flight as long as a replay can hold is kept as far as it went.
    if (flight_ && flight_->replay.frames.size() >= kMaxReplayFrames)
        end_flight(ReplayResult::Outcome::Unfinished);
    if (!flight_) {
        // Input from before a flight, such as that in menus, must not turn up in the first frame
        // of the next one.
        pending_.clear();
        return;
    }
    Flight& f = *flight_;
    ReplayFrame frame;
    frame.seconds = real_seconds;
    // A new size goes in ahead of the queued events, so a touch fed after a resize follows the
    // size it belongs to.
    if (ui_ && ui_->screen_size() != f.screen) {
        f.screen = ui_->screen_size();
        frame.events.push_back(
            ReplayEvent::of(RecordedKind::Screen, false, 0, f.screen.x, f.screen.y));
    }
    for (auto& e : pending_) frame.events.push_back(std::move(e));
    pending_.clear();
    // Written since the last frame by something outside the game: a script, the sim's open
    // throttle, the pilot protocol.
    const auto now = controls();
    // An axis moved from 0 to 0.3 between frames gives one event with its index and the value 0.3.
    // Exact comparison is enough, since an untouched control still has the very value remembered.
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i] != f.controls[i])
            frame.events.push_back(
                ReplayEvent::of(RecordedKind::Control, false, static_cast<int>(i), now[i]));
    f.controls = now;
    f.replay.frames.push_back(std::move(frame));
}

void FlightRecorder::frame_ended() {
    if (!flight_) return;
    Flight& f = *flight_;
    if (f.building_frame) {
        // The frame that built the scene is the last one before the flight.
        f.building_frame = false;
        // Whatever was written while the scene was being built becomes the new starting point, so
        // the first real frame does not report it as coming from outside.
        f.controls = controls();
        return;
    }
    // The transcript is brought up to date first, because sample_pose uses its time and the last
    // step its result.
    f.transcript->after_frame();
    note_overlays(f);
    // Taken after all steps of the frame, so the game's and the test pilot's own writes are not
    // recorded again as outside ones by the next frame_begins.
    f.controls = controls();
    sample_pose();
    // A negative result means the flight goes on, 0 is a win and anything above a loss. end_flight
    // destroys what f refers to, so nothing may use f after this.
    if (const int result = f.transcript->result(); result >= 0)
        end_flight(result == 0 ? ReplayResult::Outcome::Won : ReplayResult::Outcome::Lost);
}

void FlightRecorder::app_paused(bool paused) {
    push(ReplayEvent::of(RecordedKind::AppPaused, paused));
}

bool FlightRecorder::key(Key key, bool pressed) {
    push(ReplayEvent::of(RecordedKind::Key, pressed, static_cast<int>(key)));
    return true;
}

bool FlightRecorder::pad_button(PadButton button, bool pressed) {
    push(ReplayEvent::of(RecordedKind::PadButton, pressed, static_cast<int>(button)));
    return true;
}

bool FlightRecorder::pad_axis(PadAxis axis, float value) {
    push(ReplayEvent::of(RecordedKind::PadAxis, false, static_cast<int>(axis), value));
    return true;
}

bool FlightRecorder::pad_released() {
    push(ReplayEvent::of(RecordedKind::PadReleased));
    return true;
}

bool FlightRecorder::touch(int id, TouchPhase phase, Vec2 position) {
    ReplayEvent e = ReplayEvent::of(RecordedKind::Touch, false, id, position.x, position.y);
    e.phase = phase;
    push(std::move(e));
    return true;
}

// A click is stored by the button's name, not by a position on the screen.
void FlightRecorder::clicked(const std::string& name) {
    ReplayEvent e = ReplayEvent::of(RecordedKind::Click);
    e.name = name;
    push(std::move(e));
}

void FlightRecorder::add_test_pilot(GameObject& plane,
                                    const std::function<void(GameObject&)>& add) {
    // The order matters: the pilot must sit between the two taps, or its writes would fall outside
    // the before and after readings.
    plane.add_component<PilotTapBefore>();
    add(plane);
    plane.add_component<PilotTapAfter>();
    push(ReplayEvent::of(RecordedKind::PilotTakes));
}

void FlightRecorder::pilot_step_begins() {
    if (flight_) flight_->before_pilot = controls();
}

void FlightRecorder::pilot_step_ended() {
    // The pilot may step in the frame that built the scene, before any frame has been added; there
    // is then nothing to attach its writes to.
    if (!flight_ || flight_->replay.frames.empty()) return;
    Flight& f = *flight_;
    const auto now = controls();
    // The new values go into the current frame. A pilot that writes the value already there leaves
    // no event.
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i] != f.before_pilot[i])
            f.replay.frames.back().events.push_back(
                ReplayEvent::of(RecordedKind::PilotWrite, false, static_cast<int>(i), now[i]));
}

// Does nothing between flights, so the destructor may call it again after the command has done so.
void FlightRecorder::finish(bool timed_out) {
    if (flight_)
        end_flight(timed_out ? ReplayResult::Outcome::TimedOut : ReplayResult::Outcome::Unfinished);
}

void FlightRecorder::end_flight(ReplayResult::Outcome outcome) {
    Flight& f = *flight_;
    // The replay is moved out and the transcript read before the reset below, which destroys both.
    // Callers must make sure that a flight is open.
    Replay replay = std::move(f.replay);
    ReplayResult& r = replay.result;
    r.outcome = outcome;
    r.completed_at = f.transcript->completed_at();
    r.stars = f.transcript->stars();
    r.coins = f.transcript->coins();
    r.cause = f.transcript->cause();
    r.transcript_lines = f.lines;
    r.transcript_digest = f.digest;
    const double ended_at = f.transcript->time();
    flight_.reset();
    keep(replay);
    // Relies on keep adding exactly one entry, even when writing failed.
    kept_.back().ended_at = ended_at;
}

void FlightRecorder::keep(const Replay& replay) {
    Kept k;
    k.level = replay.header.level;
    k.result = replay.result;
    // Counts flights and not files written, so the third flight is written to FILE-3 even if the
    // second could not be saved.
    ++flights_;
    Log& log = engine_.log();
    if (!options_.record_file.empty()) {
        const auto file = numbered_record_file(options_.record_file, flights_);
        std::string why;
        if (ReplayStore::write_file(file, write_replay(replay), why)) {
            k.record = file;
        } else {
            k.problems.push_back("cannot write the replay " + file.string() + " (" + why + ")");
            log.error(k.problems.back());
        }
    }
    if (ReplayStore* store = options_.store; store && store->writable()) {
        // One line for the folder, whatever of it failed: the same cause, as a rule.
        std::string why, best_why;
        // Both stores are tried, whatever becomes of the first. A false from keep_if_best is not
        // yet a failure; a reason in best_why is what marks one.
        const bool last = store->keep_last(replay, why);
        k.best = store->keep_if_best(replay, best_why);
        if (!last || !best_why.empty()) {
            // When both fail, the message names both but gives the reason of the first. When only
            // the best run fails, last is true and best_why is shown.
            k.problems.push_back(
                "replays: cannot keep " +
                std::string(!last && !best_why.empty() ? "this flight or its best run"
                            : last                     ? "the best run"
                                                       : "the last flight") +
                " in " + store->dir().string() + " (" + (last ? best_why : why) + ")");
            log.error(k.problems.back());
        }
    }
    kept_.push_back(std::move(k));
}

}  // namespace ondrivel
