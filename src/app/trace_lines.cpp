/*
 * Sends trace lines, link requests and analytics events through one writer, `write_`, which adds
 * the time. Events are then forwarded to the service that was installed before.
 */
#include "app/trace_lines.h"

#include <cstdio>
#include <utility>

namespace ondrivel {

TraceLines::TraceLines(Engine& engine, HeadlessApp& app, Writer write)
    : engine_(engine),
      app_(app),
      write_(std::move(write)),
      passed_on_(engine.service<Analytics>()) {
    // The old Analytics service was read in the initialiser list; read after these calls,
    // `passed_on_` would be this object and log_event would call itself without end.
    engine_.set_service<Trace>(this);
    engine_.set_service<Analytics>(this);
    app_.set_link_observer([this](const std::string& url, bool opened) {
        line("link", trace_quoted(url) + (opened ? "" : " refused"));
    });
}

TraceLines::~TraceLines() {
    app_.set_link_observer(nullptr);
    engine_.set_service<Analytics>(passed_on_);
    engine_.set_service<Trace>(nullptr);
}

void TraceLines::line(const std::string& kind, const std::string& details) {
    write_(kind, details);
}

void TraceLines::log_event(const std::string& name, const AnalyticsParameters& parameters) {
    std::string details = trace_quoted(name);
    for (const auto& [key, value] : parameters)
        details += " " + trace_quoted(key) + "=" + trace_quoted(value);
    line("analytics", details);
    if (passed_on_) passed_on_->log_event(name, parameters);
}

}  // namespace ondrivel
