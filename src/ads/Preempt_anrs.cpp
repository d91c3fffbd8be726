#include "ads/Preempt_anrs.h"

#include "platform/java_bridge.h"

namespace ondrivel {

void call_anr_supervisor(Engine& engine, const std::string& method) {
    JavaBridge* java = engine.service<JavaBridge>();
    if (java && java->attach()) {
        if (JavaHandle cls = java->find_class(Preempt_anrs::kClass)) {
            java->call_static_void(cls, method, "()V", {});
            return;
        }
    }
    engine.log().info(std::string(Preempt_anrs::kClass) + "." + method +
                      "() skipped: no Java runtime");
}

void Preempt_anrs::start() {
    call_anr_supervisor(engine(), "create");
    call_anr_supervisor(engine(), "start");
}

void Preempt_anrs::OnTestButtonClicked() {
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
