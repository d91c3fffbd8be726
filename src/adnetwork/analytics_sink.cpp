/*
 * Writes analytics events to a file as JSON lines while registered as the engine's Analytics
 * service. The first failed append is logged as an error and turns later events into no-ops.
 */
#include "adnetwork/analytics_sink.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/log.h"
#include "platform/time.h"

namespace ondrivel {

AnalyticsSink::AnalyticsSink(Engine& engine, std::filesystem::path file)
    : engine_(engine), out_(std::move(file)) {
    engine_.set_service<Analytics>(this);
}

AnalyticsSink::~AnalyticsSink() {
    // Clears the slot only if it still holds this sink, so a service installed after it stays in
    // place.
    if (engine_.service<Analytics>() == this) engine_.set_service<Analytics>(nullptr);
}

void AnalyticsSink::log_event(const std::string& name, const AnalyticsParameters& parameters) {
    if (failed_) return;
    nlohmann::ordered_json line;
    // Rounds to milliseconds: 12.34567 becomes 12.346.
    line["t"] = std::round(engine_.time().real_time() * 1000.0) / 1000.0;
    line["event"] = name;
    line["params"] = nlohmann::ordered_json::array();
    // An array of name and value pairs keeps the order given and any repeated names, which an
    // object keyed by name would not.
    for (const auto& [k, v] : parameters) line["params"].push_back({{"name", k}, {"value", v}});
    if (!out_.append_line(line.dump())) {
        // Once: analytics must never get in the way of the game.
        failed_ = true;
        engine_.log().error("cannot append to the analytics file " + out_.file().string() + " (" +
                            out_.problem() + ")");
    }
}

}  // namespace ondrivel
