#pragma once
// The settings screen: sound levels, key and pad bindings, the sticks, graphics; over the menu
// and over the pause panel, on a canvas of its own above the scene's. Every change applies at
// once through the Settings service and is written to the settings file; the screen itself
// holds nothing. While it is open the scene's controllers leave the back and pause keys to it.
//
// Objects a script may click: "OpenSettings" (in the scenes), the tabs "SettingsSound",
// "SettingsControls", "SettingsGamepad", "SettingsGraphics", each row's buttons
// ("MasterVolumeMore", "InvertPitch", "Key noseDown 1", "Pad brake", "Quality Next",
// "PadAxis steer Next"...),
// "SettingsDefaults" and "CloseSettings".

#include <functional>
#include <string>
#include <vector>

#include "platform/input.h"
#include "platform/object.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace ondrivel {

class SettingsScreen : public Behaviour<SettingsScreen> {
  public:
    enum class Page { Sound, Controls, Gamepad, Graphics };

    SettingsScreen() : Behaviour(kUpdate | kLateUpdate) {}

    void Open();
    void Close();
    bool is_open() const;
    void show_page(Page page);
    Page page() const { return page_; }
    // The line under the pages: what was saved, what failed, what a rebinding waits for.
    const std::string& status() const { return status_; }

    void update() override;
    void late_update() override;
    void on_destroy() override;

    // Built by build_settings_screen.
    Ref<GameObject> panel;
    Ref<GameObject> pages[4];
    Ref<GameObject> tabs[4];
    Ref<Text> status_label;
    std::vector<std::function<void()>> refreshers;

    // Changes the current settings with `edit` and applies them.
    void edit(const std::function<void(PlayerSettings&)>& edit);
    // Waits for the key to put at `place` (0 or 1) of `a`, or for the pad button of `a`.
    void start_key_capture(const KeyAction& a, std::size_t place);
    void start_pad_capture(const PadAction& a);
    // The button a capture is waiting for ("Key noseDown 1", "Pad brake"); empty when none.
    const std::string& capturing_slot() const { return capture_slot_; }
    void refresh();

  private:
    Settings* settings() const;
    void set_status(const std::string& s);
    void finish_capture();
    Page page_ = Page::Sound;
    PlayerSettings shown_;  // what the rows showed when last refreshed
    std::string status_;
    std::string capture_slot_;
    std::string capture_label_;
    bool capture_pad_ = false;
    Action capture_action_ = Action::Count;
    std::size_t capture_place_ = 0;
    PadControl capture_control_ = PadControl::Count;
    bool back_used_ = false;  // this frame's back press cancelled a rebinding
};

// Adds the hidden screen on its own canvas; the scene's "OpenSettings" buttons call Open().
SettingsScreen& build_settings_screen(Engine& engine);

// Names as the screen shows them: "↑" for Up, "Esc", "Enter"; pad buttons "A", "D-pad ↑".
std::string key_caption(Key key);
std::string pad_caption(PadButton button);
// A stick or trigger as the screen shows it: "Left stick", "Right stick ↕", "Off".
std::string pad_axis_caption(PadSource source);
// The button names of the rows, for scripts: "Key noseDown 1", "Pad brake".
std::string key_button_name(const KeyAction& a, std::size_t place);
std::string pad_button_row_name(const PadAction& a);

}  // namespace ondrivel
