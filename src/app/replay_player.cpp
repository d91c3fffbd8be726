#include "app/replay_player.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "app/game_runtime.h"
#include "engine/frame_tap.h"
#include "engine/settings_hub.h"
#include "mission/GameManager.h"
#include "platform/settings.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "ui/theme.h"
#include "ui/ui_system.h"

namespace ondrivel {

namespace fs = std::filesystem;

namespace {

// The one scene index for which the listener in begin() starts a transcript.
constexpr int kReplayedScene = 2;
using ReplayedKind = ReplayEvent::Kind;

// What a full-screen layer left: put back once the frame that made it is over.
bool after_the_frame(ReplayedKind k) {
    return k == ReplayedKind::LoadingAdvert || k == ReplayedKind::InputTaken ||
           k == ReplayedKind::ClockHeld;
}

// In the test pilot's place in the step order: writes what it wrote.
class ReplayPilot : public Behaviour<ReplayPilot> {
  public:
    ReplayPilot() : Behaviour(kUpdate) {}
    ReplayPlayer* player = nullptr;
    void update() override {
        // The pointer is set after add_component() returns, so it is null until then.
        if (player) player->pilot_step();
    }
};

// Recorded controls are all floats, but the brake is a button: 0 releases it and any other value,
// such as 0.5, presses it. The index must lie within kReplayControls.
void write_control(Input& in, int index, float value) {
    const auto i = static_cast<std::size_t>(index);
    if (i == kReplayBrakeControl)
        in.set_button(kReplayControls[i], value != 0.0f);
    else
        in.set_axis(kReplayControls[i], value);
}

}  // namespace

ReplayFolder::ReplayFolder(const Replay& replay) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "ondrivel-replay-XXXXXX").string();
    if (ec) pattern = "/tmp/ondrivel-replay-XXXXXX";
    // mkdtemp() writes the unique name over the X's in `pattern`, which is then the folder's path.
    // On failure `path_` stays empty, so the destructor has nothing to remove.
    if (!::mkdtemp(pattern.data())) {
        problem_ = "cannot make a folder for the replay's store in " +
                   fs::path(pattern).parent_path().string();
        return;
    }
    path_ = pattern;
    fs::create_directories(path_ / "prefs", ec);
    std::ofstream out(path_ / "prefs" / "prefs.txt", std::ios::binary);
    for (const auto& line : replay.header.prefs) out << line << '\n';
    // A stream's failure state sticks, so this one test covers a failed open as well as a failed
    // write. The path stays set, and the folder is still removed later.
    if (!out) problem_ = "cannot write the replay's store in " + path_.string();
}

ReplayFolder::~ReplayFolder() {
    std::error_code ec;
    // The error goes into `ec` and is dropped, since a destructor has nobody to report it to.
    if (!path_.empty()) fs::remove_all(path_, ec);
}

void set_replay_runtime_options(const Replay& replay, const ReplayFolder& folder,
                                RuntimeOptions& options) {
    // Both folders point into the replay's own, and the settings given on the command line are
    // cleared so that they cannot change the flight.
    options.data_dir = folder.path();
    options.log_dir = folder.path() / "logs";
    options.settings.clear();
    options.sound = false;
    options.first_flight_help = replay.header.help_on_first_flight;
}

void apply_replay_settings(GameRuntime& runtime, const Replay& replay) {
    const ReplayHeader& h = replay.header;
    // Starts from the current settings, so those the recording does not carry keep the runtime's
    // values.
    PlayerSettings s = runtime.settings().current();
    s.bindings = h.bindings;
    s.invert_pitch = h.invert_pitch;
    s.stick_sensitivity = h.stick_sensitivity;
    s.dead_zone = h.dead_zone;
    s.hud_scale = h.hud_scale;
    std::string unused;
    runtime.settings().change(s, unused);
    runtime.ui().set_screen_size(
        Vec2(static_cast<float>(h.screen_width), static_cast<float>(h.screen_height)));
}

ReplayPlayer::ReplayPlayer(GameRuntime& runtime, std::shared_ptr<const Replay> replay,
                           FlightTranscript::Sink sink)
    : runtime_(runtime), replay_(std::move(replay)), sink_(std::move(sink)) {}

ReplayPlayer::~ReplayPlayer() {
    // The transcript works on the engine and goes first. The overlay is kept across scene loads,
    // so it has to be destroyed by hand.
    transcript_.reset();
    if (GameObject* o = overlay_.get()) runtime_.engine().destroy(*o);
}

// The order matters: inputs, overlay, listener and clock are all in place before load_scene_now(),
// so the scene is built as it was in the recording.
bool ReplayPlayer::begin(std::string& problem) {
    if (begun_) return true;
    begun_ = true;
    Engine& engine = runtime_.engine();
    const ReplayHeader& h = replay_->header;
    Input& in = engine.input();
    // Keys and pad buttons held since before the flight read as held, not as pressed now:
    // they go down in a frame of their own before the first.
    for (Key k : h.held_keys) in.feed_key(k, true);
    for (const auto& [button, count] : h.held_pad)
        for (int i = 0; i < count; ++i) in.feed_pad_button(button, true);
    in.begin_frame();
    for (int a = 0; a < kPadAxisCount; ++a)
        in.set_pad_axis(static_cast<PadAxis>(a), h.pad_axes[static_cast<std::size_t>(a)]);
    for (std::size_t i = 0; i < h.controls.size(); ++i)
        write_control(in, static_cast<int>(i), h.controls[i]);
    if (h.input_taken) show_overlay(true);

    // The engine's listener is not taken off when the player goes. `alive_` dies with the player,
    // so lock() then fails and the listener returns before it touches `this`.
    std::weak_ptr<bool> alive = alive_;
    engine.add_scene_listener([this, alive](int index) {
        if (!alive.lock()) return;
        if (scene_built_) {
            // Another scene: the recorded flight ended with it.
            end_transcript();
            finished_ = true;
            return;
        }
        scene_built_ = true;
        // With another scene, or no GameManager, no transcript is made; begin() reports that as a
        // scene that did not build.
        if (index != kReplayedScene || !GameManager::Instance) return;
        transcript_ = std::make_unique<FlightTranscript>(
            runtime_.engine(), kReplayedScene, replay_->header.level,
            [this](const std::string& kind, const std::string& line) {
                // Each digest continues from the one before, so the order of the lines counts as
                // well as their text. Lines are counted even when there is no sink.
                digest_ = replay_digest(line, digest_);
                ++lines_;
                if (sink_) sink_(kind, line);
            });
    });
    set_flight_clock(engine, {h.time, h.real_time, h.frame_count, h.physics_accumulator,
                              h.time_scale, h.clock_held});
    engine.load_scene_now(kReplayedScene);
    const GameManager* gm = GameManager::Instance;
    if (!gm || !transcript_) {
        problem = "the gameplay scene did not build";
        return false;
    }
    // The level and the aeroplane come from the store, not from the header, so a store that
    // disagrees is caught here before any frame is flown.
    if (gm->CurrentLevelNumber != h.level || gm->PlayerNO != h.plane) {
        problem = "its store flies level " + std::to_string(gm->CurrentLevelNumber) +
                  " with aeroplane " + std::to_string(gm->PlayerNO) + ", not level " +
                  std::to_string(h.level) + " with aeroplane " + std::to_string(h.plane);
        return false;
    }
    return true;
}

double ReplayPlayer::flight_time() const {
    // Once the transcript is gone its last time stands in for it; before begin() this is 0.
    return transcript_ ? transcript_->time() : ended_at_;
}

// Handles what comes before the engine's frame. The kinds that do nothing here are taken later:
// PilotWrite by pilot_step(), the other three by apply_after().
void ReplayPlayer::apply(const ReplayEvent& e) {
    Engine& engine = runtime_.engine();
    Input& in = engine.input();
    switch (e.kind) {
        case ReplayedKind::Key:
            in.feed_key(static_cast<Key>(e.index), e.on);
            break;
        case ReplayedKind::PadButton:
            in.feed_pad_button(static_cast<PadButton>(e.index), e.on);
            break;
        case ReplayedKind::PadAxis:
            in.set_pad_axis(static_cast<PadAxis>(e.index), e.x);
            break;
        case ReplayedKind::PadReleased:
            in.release_pad();
            break;
        case ReplayedKind::Touch:
            // Any phase other than Began or Moved lifts the touch, and only Canceled is passed on
            // as a cancel.
            if (e.phase == TouchPhase::Began)
                in.feed_touch_down(e.index, Vec2(e.x, e.y));
            else if (e.phase == TouchPhase::Moved)
                in.feed_touch_move(e.index, Vec2(e.x, e.y));
            else
                in.feed_touch_up(e.index, Vec2(e.x, e.y), e.phase == TouchPhase::Canceled);
            break;
        case ReplayedKind::Control:
            write_control(in, e.index, e.x);
            break;
        case ReplayedKind::PilotTakes:
            // Without a current plane the event does nothing, and later PilotWrite events then
            // have nobody to write them.
            if (GameManager* gm = GameManager::Instance)
                if (GameObject* plane = gm->CurrentPlane.get())
                    plane->add_component<ReplayPilot>().player = this;
            break;
        case ReplayedKind::Click: {
            const UiClickResult r = runtime_.ui().click(e.name);
            // Only the first miss is kept. `next_` has not moved on yet, so with next_ at 41 the
            // message says frame 42.
            if (!r.clicked && problem_.empty())
                problem_ = "frame " + std::to_string(next_ + 1) + ": the recorded click on \"" +
                           e.name + "\" found no button (" + r.problem + ")";
            break;
        }
        case ReplayedKind::AppPaused:
            engine.set_app_paused(e.on);
            break;
        case ReplayedKind::Screen:
            runtime_.ui().set_screen_size(Vec2(e.x, e.y));
            break;
        case ReplayedKind::PilotWrite:
        case ReplayedKind::LoadingAdvert:
        case ReplayedKind::InputTaken:
        case ReplayedKind::ClockHeld:
            break;
    }
}

void ReplayPlayer::apply_after(const ReplayEvent& e) {
    Engine& engine = runtime_.engine();
    switch (e.kind) {
        case ReplayedKind::LoadingAdvert:
            if (GameManager* gm = GameManager::Instance) gm->show_loading_advert(e.on);
            break;
        case ReplayedKind::InputTaken:
            show_overlay(e.on);
            break;
        case ReplayedKind::ClockHeld:
            engine.time().set_held(e.on);
            break;
        default:
            break;
    }
}

void ReplayPlayer::show_overlay(bool shown) {
    Engine& engine = runtime_.engine();
    // Runs on every call, while the layer is built only if there is none, so showing it twice does
    // not stack two.
    engine.input().take_for_overlay(shown);
    if (shown && !overlay_) {
        // Where the recording's full-screen ad stood: it takes the touches as the ad did.
        GameObject& canvas = ui::canvas(engine, "ReplayAdOverlay", 1000);
        engine.keep_across_loads(canvas);
        GameObject& cover = ui::panel(canvas, "ReplayAdCover", theme::kAdBackdrop);
        ui::label(cover, "ReplayAdText", "An ad covered the game here", Vec2(0.5f), Vec2(0.0f),
                  Vec2(900.0f, 80.0f), 44.0f);
        overlay_ = Ref<GameObject>(canvas);
    } else if (!shown) {
        if (GameObject* o = overlay_.get()) engine.destroy(*o);
        overlay_ = nullptr;
    }
}

void ReplayPlayer::pilot_step() {
    // step() has already moved `next_` past the running frame: during the first frame it is 1, and
    // frames[0] is read. At 0 no frame has started.
    if (next_ == 0 || next_ > replay_->frames.size()) return;
    Input& in = runtime_.engine().input();
    for (const ReplayEvent& e : replay_->frames[next_ - 1].events)
        if (e.kind == ReplayedKind::PilotWrite) write_control(in, e.index, e.x);
}

void ReplayPlayer::end_transcript() {
    // The time is saved before the reset, because flight_time() reads it from then on.
    if (transcript_) ended_at_ = transcript_->time();
    transcript_.reset();
}

bool ReplayPlayer::step() {
    if (!begun_ || finished_) return false;
    const auto& frames = replay_->frames;
    if (next_ >= frames.size()) {
        // All frames are flown without a result. A recorded timeout gets its line now, while there
        // is still a transcript to write it to.
        if (transcript_ && replay_->result.outcome == ReplayResult::Outcome::TimedOut)
            transcript_->line("timeout");
        end_transcript();
        finished_ = true;
        return false;
    }
    Engine& engine = runtime_.engine();
    const ReplayFrame& frame = frames[next_];
    // The layer events are held back here and applied after engine.frame(), so they first affect
    // the next frame.
    for (const ReplayEvent& e : frame.events)
        if (!after_the_frame(e.kind)) apply(e);
    ++next_;  // pilot_step() reads this frame's writes as next_ - 1
    engine.frame(frame.seconds);
    // The scene listener ran inside frame() and has already closed the transcript.
    if (finished_) return false;  // another scene came
    if (transcript_) {
        transcript_->after_frame();
        // A result of 0 or more ends the flight in this same step, even if recorded frames remain.
        if (transcript_->result() >= 0) {
            end_transcript();
            finished_ = true;
        }
    }
    for (const ReplayEvent& e : frame.events)
        if (after_the_frame(e.kind)) apply_after(e);
    return !finished_;
}

bool ReplayPlayer::matches() const {
    // Both must agree, so a flight that stopped early does not match a longer recording.
    return lines_ == replay_->result.transcript_lines &&
           digest_ == replay_->result.transcript_digest;
}

}  // namespace ondrivel
