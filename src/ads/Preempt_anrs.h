#pragma once
// The app's native watchdog for unresponsive-app conditions, ANRSupervisor, reached through the
// Java bridge. Preempt_anrs starts it when its scene starts; AdHandler starts and stops it
// around an ad. Without a Java runtime (the desktop) the calls go to the native FrameWatchdog
// when the run has one ("create" needs nothing there), else they are only logged.

#include <string>

#include "platform/component.h"

namespace ondrivel {

// Calls ANRSupervisor.<method>() through the bridge, or logs it when there is none.
void call_anr_supervisor(Engine& engine, const std::string& method);

class Preempt_anrs : public Behaviour<Preempt_anrs> {
  public:
    static constexpr const char* kClass = "ANRSupervisor";
    void start() override;
    void OnTestButtonClicked();
};

class AdHandler {
  public:
    explicit AdHandler(Engine& engine) : engine_(&engine) {}
    void ShowAd();
    void FinalizeAdSequence();

  private:
    Engine* engine_;
};

}  // namespace ondrivel
