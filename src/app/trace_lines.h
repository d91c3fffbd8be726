#pragma once
// --trace, for the commands that run the game for a tester (sim, script, and pilot, which
// takes the option and the lines from here too): the option for a command's table, and the
// Trace that writes the lines in the transcript's format.
//
// While a TraceLines lives it is the engine's Trace service, the engine's Analytics service
// (each event gets a line, then goes on to the analytics the run had) and the headless app's
// link observer (each link the game asks to open gets a line; a headless app opens none). It
// puts back what it replaced when it goes, so it must go before the runtime it was made on.
// Main thread only.

#include <functional>
#include <string>

#include "engine/headless_app.h"
#include "engine/option_table.h"
#include "platform/analytics.h"
#include "platform/engine.h"
#include "platform/trace.h"

namespace ondrivel {

class TraceLines : public Trace, public Analytics {
  public:
    using Writer = std::function<void(const std::string& kind, const std::string& details)>;
    // Every line goes to `write`, which adds the time (sim's transcript, or transcript_line of
    // app/flight_transcript.h).
    TraceLines(Engine& engine, HeadlessApp& app, Writer write);
    ~TraceLines() override;
    TraceLines(const TraceLines&) = delete;
    TraceLines& operator=(const TraceLines&) = delete;

    void line(const std::string& kind, const std::string& details) override;
    void log_event(const std::string& name, const AnalyticsParameters& parameters) override;

  private:
    Engine& engine_;
    HeadlessApp& app_;
    Writer write_;
    Analytics* passed_on_;  // the run's own analytics, if any
};

}  // namespace ondrivel
