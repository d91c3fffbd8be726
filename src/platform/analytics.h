#pragma once
// The analytics service: log a named event with string parameters. Installed as an engine
// service (engine().service<Analytics>()); main thread only. Parameters keep their order, and a
// name given twice is logged twice: what the service makes of that is its own affair.

#include <string>
#include <utility>
#include <vector>

namespace ondrivel {

using AnalyticsParameters = std::vector<std::pair<std::string, std::string>>;

class Analytics {
  public:
    virtual ~Analytics() = default;
    virtual void log_event(const std::string& name, const AnalyticsParameters& parameters) = 0;
};

}  // namespace ondrivel
