/*
 * Sends a named call to the Java class when the bridge attaches and the class is found. Failing
 * either, it falls through to the native watchdog, and without that to a log line. The scene
 * script and the ad handler keep no watchdog state, so each of their calls makes this choice
 * afresh.
 */
#include "ads/Preempt_anrs.h"

#include "platform/engine.h"
#include "platform/frame_watchdog.h"
#include "platform/java_bridge.h"
#include "platform/log.h"

namespace ondrivel {

void call_anr_supervisor(Engine& engine, const std::string& method) {
    JavaBridge* java = engine.service<JavaBridge>();
    if (java && java->attach()) {
        if (JavaHandle cls = java->find_class(Preempt_anrs::kClass)) {
            java->call_static_void(cls, method, "()V", {});
            return;
        }
    }
    // The desktop's own watchdog stands in for the Java one.
    if (FrameWatchdog* native = engine.service<FrameWatchdog>()) {
        if (method == "start") {
            native->start();
        } else if (method == "stop") {
            native->stop();
        } else if (method == "generateANROnMainThreadTEST") {
            native->stall_for_test();
        }
        return;  // "create": the native one is made with the run
    }
    engine.log().info(std::string(Preempt_anrs::kClass) + "." + method +
                      "() skipped: no Java runtime");
}

void Preempt_anrs::start() {
    call_anr_supervisor(engine(), "create");
    call_anr_supervisor(engine(), "start");
}

void Preempt_anrs::OnTestButtonClicked() {
    // Started before the stall below, so that the watchdog has been told to watch when the main
    // thread hangs.
    call_anr_supervisor(engine(), "start");
    log().info("called");
    call_anr_supervisor(engine(), "generateANROnMainThreadTEST");
}

void AdHandler::ShowAd() {
    call_anr_supervisor(*engine_, "start");
}

void AdHandler::FinalizeAdSequence() {
    call_anr_supervisor(*engine_, "stop");
}

}  // namespace ondrivel
