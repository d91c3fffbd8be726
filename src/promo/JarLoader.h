#pragma once
// The bridge to the Android app's package lister, "com.vomark.PackageLister.PackageLister",
// through the engine's Java bridge (platform/java_bridge.h). All operations are class-wide;
// the component only marks that a bridge exists, and a second one removes itself. Off Android
// there is no Java VM: the handles stay unset and every operation takes its fallback (no
// packages, the screen's dots per inch, no toast). Main thread only.
//
// The class-wide fields live in the engine (JarLoader::State), so two engines in one process
// never share Java handles.

#include <cstdint>
#include <string>

#include "platform/engine.h"
#include "platform/java_bridge.h"

namespace ondrivel {

class JarLoader : public Behaviour<JarLoader> {
  public:
    static constexpr const char* kListerClass = "com.vomark.PackageLister.PackageLister";
    static constexpr const char* kActivitySignature = "Landroid/app/Activity;";

    struct State {
        bool LoggingEnabled = false;
        bool ScriptReady = false;
        JavaHandle ActivityContext;
        JavaHandle JavaClass;
        // The dots per inch the desktop reports when there is no Java side.
        int ScreenDpi = 96;
    };
    static State& state(Engine& engine) { return engine.state<State>(); }

    void awake() override;

    static void GetInstance(Engine& engine);
    // The Java answer unchanged (names each followed by a comma), or "".
    static std::string GetPackageList(Engine& engine, const std::string& searchString);
    static int GetDensity(Engine& engine);
    static void DisplayToastMessage(Engine& engine, const std::string& inString);
    static void CancelToastMessage(Engine& engine);
    static void DebugLog(Engine& engine, const std::string& Message);
};

}  // namespace ondrivel
