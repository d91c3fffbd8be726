#pragma once
// The analytics service of desktop runs: each event, with its parameters in order, appended as
// one JSON line {"t":<real s>,"event":...,"params":[{"name":...,"value":...},...]} to a file
// (the game puts it at <data-dir>/logs/analytics.jsonl). Installs itself as the engine's
// Analytics service; main thread only.

#include <filesystem>

#include "engine/append_file.h"

#include "platform/analytics.h"
#include "platform/component.h"

namespace ondrivel {

class AnalyticsSink : public Analytics {
  public:
    AnalyticsSink(Engine& engine, std::filesystem::path file);
    ~AnalyticsSink() override;
    AnalyticsSink(const AnalyticsSink&) = delete;
    AnalyticsSink& operator=(const AnalyticsSink&) = delete;

    void log_event(const std::string& name, const AnalyticsParameters& parameters) override;

  private:
    Engine& engine_;
    AppendFile out_;
    bool failed_ = false;
};

}  // namespace ondrivel
