/*
 * Calls the app's Java package lister for the package list, the display density and toasts. Each
 * of these operations first runs GetInstance, which makes the marker object if none has claimed
 * the engine yet and looks up the two Java handles kept in the engine's State, then uses them or
 * takes its fallback. The handles are tested on each call, so a lookup that failed is tried again
 * by the next operation.
 */
#include "promo/JarLoader.h"

#include "platform/log.h"

namespace ondrivel {

namespace {

JavaBridge* bridge(Engine& engine) {
    return engine.service<JavaBridge>();
}

// GetPackageList and GetDensity pass the activity to the class, so one handle without the other is
// no use to them. With either unset, GetInstance looks both up again.
bool ready(const JarLoader::State& s) {
    return s.ActivityContext && s.JavaClass;
}

}  // namespace

// The first instance to wake claims ScriptReady. A later one finds it set and destroys its whole
// game object, not just itself.
void JarLoader::awake() {
    State& s = state(engine());
    if (s.ScriptReady) {
        engine().destroy(game_object());
        return;
    }
    s.ScriptReady = true;
}

void JarLoader::DebugLog(Engine& engine, const std::string& Message) {
    if (state(engine).LoggingEnabled) engine.log().info(Message);
}

void JarLoader::GetInstance(Engine& engine) {
    State& s = state(engine);
    DebugLog(engine, "Running GetInstance..");
    if (!s.ScriptReady) {
        GameObject& host = engine.create_object("JarLoaderObj");
        host.add_component<JarLoader>();
        // Set only after the component is added: awake destroys its host when it finds the flag
        // already true.
        s.ScriptReady = true;
    }
    if (ready(s)) return;
    JavaBridge* java = bridge(engine);
    if (!java || !java->attach()) {
        DebugLog(engine, "Failed to attach current thread to Java (Dalvik) VM");
        return;
    }
    if (JavaHandle player = java->find_class(JavaBridge::kPlayerClass))
        s.ActivityContext =
            java->static_object_field(player, "currentActivity", kActivitySignature);
    s.JavaClass = java->find_class(kListerClass);
}

std::string JarLoader::GetPackageList(Engine& engine, const std::string& searchString) {
    GetInstance(engine);
    DebugLog(engine, "Getting package list..");
    State& s = state(engine);
    std::string result;
    if (ready(s)) {
        DebugLog(engine, "About to get package list, here we go!");
        if (JavaBridge* java = bridge(engine)) {
            auto answer = java->call_static_string(
                s.JavaClass, "GetPackageList",
                std::string("(") + kActivitySignature + "Ljava/lang/String;)Ljava/lang/String;",
                {s.ActivityContext, searchString});
            // An unset answer leaves the result empty, so a failed call and an empty list look the
            // same to the caller.
            if (answer) result = *answer;
        }
    } else {
        DebugLog(engine,
                 "The Java class or ActivityContext wasn't ready when getting package list!");
    }
    if (result.empty())
        DebugLog(engine, "Output was null or empty!");
    else
        DebugLog(engine, "Output: " + result);
    return result;
}

int JarLoader::GetDensity(Engine& engine) {
    GetInstance(engine);
    DebugLog(engine, "Getting display density..");
    State& s = state(engine);
    // Missing handles, no bridge and an unset answer all fall through to the log line and
    // ScreenDpi.
    if (ready(s))
        if (JavaBridge* java = bridge(engine))
            if (auto d = java->call_static_int(s.JavaClass, "GetDensity",
                                               std::string("(") + kActivitySignature + ")I",
                                               {s.ActivityContext}))
                return *d;
    DebugLog(engine, "Failed to get display density!");
    return s.ScreenDpi;
}

void JarLoader::DisplayToastMessage(Engine& engine, const std::string& inString) {
    GetInstance(engine);
    State& s = state(engine);
    JavaBridge* java = bridge(engine);
    if (s.JavaClass && java) {
        java->call_static_void(s.JavaClass, "DisplayToast",
                               std::string("(") + kActivitySignature + "Ljava/lang/String;I)V",
                               {s.ActivityContext, inString, std::int32_t{5}});
        DebugLog(engine, "Toast has been popped!");
    } else {
        DebugLog(engine, "The Java class wasn't ready when displaying a toast!");
    }
}

void JarLoader::CancelToastMessage(Engine& engine) {
    GetInstance(engine);
    State& s = state(engine);
    JavaBridge* java = bridge(engine);
    // The Java method takes no arguments, so the class handle is enough and an unset
    // ActivityContext does not stop the call.
    if (s.JavaClass && java) {
        java->call_static_void(s.JavaClass, "ForceEndToast", "()V", {});
        DebugLog(engine, "Toast has been cancelled!");
    } else {
        DebugLog(engine, "The Java class wasn't ready when cancelling a toast!");
    }
}

}  // namespace ondrivel
