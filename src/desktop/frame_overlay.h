#pragma once
// The F3 overlay: frames per second and frame time in the bottom left corner, over everything
// and clear of the flight's instruments, which stand in the top left. The figures are averages
// over the last quarter second or so, refreshed four times a second so they can be read. Main
// thread.

#include <string>

#include "platform/render.h"

namespace ondrivel {

class Font;

class FrameOverlay {
  public:
    void toggle() { shown_ = !shown_; }
    bool shown() const { return shown_; }
    // One frame began `seconds` after the one before it.
    void frame_took(double seconds);
    // What it shows now, e.g. "60 fps  16.7 ms"; empty before a quarter second was measured.
    const std::string& text() const { return text_; }
    // Adds its box and text (when shown) to `list` for a window `window` pixels in size,
    // drawn with `font` (none: nothing).
    void draw(UiDrawList& list, Font* font, Vec2 window) const;

  private:
    bool shown_ = false;
    double sum_ = 0.0;
    int frames_ = 0;
    std::string text_;
};

}  // namespace ondrivel
