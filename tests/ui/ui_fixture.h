#pragma once
// A headless engine with the UI system installed, and helpers to press and type.

#include <memory>

#include "platform/ui.h"
#include "support/bindings.h"
#include "support/engine_fixture.h"
#include "ui/ui_system.h"

namespace ondrivel::test {

class UiTest : public EngineTest {
  protected:
    UiTest() : ui(std::make_unique<UiSystem>(*engine)) {}
    ~UiTest() override { ui.reset(); }

    void frame() { engine->frame(HeadlessRunner::kFrameSeconds); }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // A tap: down for one frame, up the next (pixels, origin bottom left).
    void tap(Vec2 at, int id = 0) {
        engine->input().feed_touch_down(id, at);
        frame();
        engine->input().feed_touch_up(id, at);
        frame();
    }
    // A key, or a pad button ("Pad a"): down for one frame, up the next.
    void press(const char* key) {
        feed(engine->input(), key, true);
        frame();
        feed(engine->input(), key, false);
        frame();
    }

    std::unique_ptr<UiSystem> ui;
};

}  // namespace ondrivel::test
