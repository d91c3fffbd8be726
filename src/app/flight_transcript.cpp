/*
 * Turns a running flight into timed lines and passes them to a sink. Mission events come in
 * through the controller's hook and instrument readings through after_frame(); both go through
 * line(), which notes stars, cause and completion time before it formats the text.
 * TranscriptPrinter is a separate stage that queues lines while progress is unsaved, so its caller
 * has to poll it each frame and settle the queue with unsaved() at the end.
 */
#include "app/flight_transcript.h"

#include <cstdio>
#include <ostream>

#include "engine/pref_store.h"
#include "mission/GameManager.h"
#include "mission/MissionCatalogue.h"
#include "mission/ReadoutFormat.h"
#include "objectives/CheckPoint.h"
#include "platform/ui.h"

namespace ondrivel {

namespace {

// Straight lines from the spawn point through the chain to the first bay or end point: the
// shortest flight that wins, for the difficulty table.
float route_length(Engine& engine) {
    GameObject* spawn = engine.find_with_tag("PTCP");
    if (!spawn) return 0.0f;
    Vec3 at = spawn->transform().position();
    float length = 0.0f;
    // Measures on the ground plane only, then moves the start of the next leg: from x=0, z=0 to
    // x=300, z=400 adds 500, whatever the climb.
    auto leg = [&](const Vec3& to) {
        length += glm::length(Vec2(to.x - at.x, to.z - at.z));
        at = to;
    };
    if (auto* chain = engine.find_component<CheckPoint>())
        for (const auto& item : chain->checkPointObjects)
            if (GameObject* o = item.get()) leg(o->transform().position());
    if (GameObject* bay = engine.find_with_tag("1park"))
        leg(bay->transform().position());
    else if (GameObject* end = engine.find_with_tag("EndPoint"))
        leg(end->transform().position());
    return length;
}

// The once-a-second "state" line: the instruments, and while a distance is watched the
// distance and the health bar's text.
std::string state_details(const GameManager& gm) {
    std::string watch;
    if (gm.StartCalculatingDistance) {
        watch = " dist=" + format00(gm.distance);
        // Any missing link here drops only the health part; the distance is already in the text.
        if (GameObject* bar = gm.HealthBar.get(); bar && bar->active_self())
            if (GameObject* child = bar->child(1))
                if (auto* label = child->get_component<Text>()) watch += " health=" + label->text;
    }
    return "alt=" + (gm.Altitude ? gm.Altitude->text : std::string("?")) +
           " speed=" + (gm.SpeedText ? gm.SpeedText->text : std::string("?")) + watch;
}

}  // namespace

std::string transcript_line(double time, const std::string& kind, const std::string& details) {
    char t[32];
    std::snprintf(t, sizeof t, "t=%.2f ", time);
    return t + kind + (details.empty() ? "" : " ") + details + '\n';
}

FlightTranscript::FlightTranscript(Engine& engine, int scene_index, int level, Sink sink)
    : engine_(engine), sink_(std::move(sink)), started_at_(engine.time().time()) {
    line("scene", std::to_string(scene_index));
    if (GameManager* gm = GameManager::Instance) {
        // The hook captures this, so it must not outlive the object. line() runs before result_
        // changes, so a sink handling the "panel" line still reads the earlier result().
        gm->on_event = [this](const std::string& kind, const std::string& details) {
            line(kind, details);
            if (kind == "panel") result_ = details == "MC_Panel" ? 0 : 1;
        };
    }
    if (auto info = MissionCatalogue::find(level))
        line("mission", "limit=" + std::to_string(info->time_limit) +
                            " route=" + std::to_string(static_cast<int>(route_length(engine))));
}

FlightTranscript::~FlightTranscript() {
    // Clears whatever hook is installed, so one flight's transcript has to be gone before the next
    // is built.
    if (GameManager* gm = GameManager::Instance) gm->on_event = nullptr;
}

double FlightTranscript::time() const {
    return engine_.time().time() - started_at_;
}

void FlightTranscript::line(const std::string& kind, const std::string& details) {
    if (kind == "complete" && completed_at_ < 0.0) completed_at_ = time();
    // "3 coins 150" gives 3 stars and 150 coins; a number that does not parse leaves its field as
    // it was.
    if (kind == "stars") std::sscanf(details.c_str(), "%d coins %d", &stars_, &coins_);
    if (kind == "cause" && cause_.empty()) cause_ = details;
    if (sink_) sink_(kind, transcript_line(time(), kind, details));
}

void FlightTranscript::after_frame() {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    if (time() + 1e-9 >= next_state_) {
        // Steps from the due time, not from now, so lines keep to whole seconds. After a jump to
        // 3.5 s, this frame and the next two each write one line, until the due time reaches 4.
        next_state_ += 1.0;
        line("state", state_details(*gm));
    }
    // A mission that could not be built never ends by itself: said once, and lost.
    if (!gm->mission_error.empty() && result_ < 0) {
        line("error", "\"" + gm->mission_error + "\"");
        result_ = 1;
    }
}

void TranscriptPrinter::operator()(const std::string& kind, const std::string& text) {
    const bool progress = kind == "stars" || kind == "unlocked";
    // Once one line is held, later ones queue behind it whatever their kind, which keeps the
    // order.
    if (held_.empty() && !progress)
        out_ << text;
    else
        held_.push_back({progress, text});
}

void TranscriptPrinter::release_if_saved() {
    if (held_.empty() || prefs_.pending()) return;
    for (const auto& h : held_) out_ << h.text;
    out_.flush();
    held_.clear();
}

void TranscriptPrinter::flush() {
    out_.flush();
}

bool TranscriptPrinter::unsaved(double time) {
    if (prefs_.commit_pending()) {
        release_if_saved();
        return false;
    }
    // The commit failed, so "stars" and "unlocked" lines are dropped, the other held lines are
    // printed in order, and the error line follows.
    for (const auto& h : held_)
        if (!h.progress) out_ << h.text;
    held_.clear();
    out_ << transcript_line(time, "error",
                            "\"Progress could not be saved: " + prefs_.save_problem() + "\"");
    return true;
}

}  // namespace ondrivel
