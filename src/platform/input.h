#pragma once
// Input state shared by every scene. Owned by the engine; main thread only.
//
// Virtual axes and buttons are written by the aeroplane's pilot input, scripts and game code,
// and keep their values until written again (a scene load keeps them). Keys (by place,
// platform/keys.h), pad buttons and touches are fed by the front end between frames and become
// visible at the start of the next frame: a key that went down is "down this frame" for
// exactly one frame. The pad's sticks and triggers are set as they move and read as they are.
//
// Game code reads the player's keys and buttons as actions (platform/actions.h), through the
// bindings the settings hold: pressed(Action::Pause), held(Action::Brake). Only the desktop
// layer, the pilot input and the UI's own needs read keys and buttons themselves.
//
// Axis and button names share one table: Unity's default ones ("Horizontal", "Vertical",
// "Fire1".."Fire3", "Jump", "Submit", "Cancel", "Mouse X", "Mouse Y", "Mouse ScrollWheel") and
// the game's pitch axis "vert". Any other name must be declared first; an undeclared one reads
// 0 (or not held), is not stored, and is logged once per distinct name, so a misspelt name
// shows in the log instead of reading 0.

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/actions.h"
#include "platform/keys.h"
#include "platform/log.h"
#include "platform/math.h"

namespace ondrivel {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int id = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f};  // pixels, origin bottom left
    Vec2 delta{0.0f};     // movement in pixels since the last frame
};

// Sees what the front end feeds before it is queued: a recorder of flights keeps it, a replay
// viewer keeps its watcher's keys out of the flight it shows by returning false (the feed is
// then dropped). Main thread, between frames.
class InputFeedTap {
  public:
    virtual ~InputFeedTap() = default;
    virtual bool key(Key key, bool pressed) = 0;
    virtual bool pad_button(PadButton button, bool pressed) = 0;
    virtual bool pad_axis(PadAxis axis, float value) = 0;
    virtual bool pad_released() = 0;
    virtual bool touch(int id, TouchPhase phase, Vec2 position) = 0;
};

class Input {
  public:
    // The device's back key arrives as Escape (a phone's back button, the desktop's Esc).
    static constexpr Key kBackKey = Key::Escape;

    Input();

    // Makes `name` a known axis or button (a control of a scene's own).
    void declare(std::string_view name);
    bool declared(std::string_view name) const;
    // Where undeclared names are reported; the engine sets its own log.
    void set_log(Log* log) { log_ = log; }

    // Names are views, so the literals callers pass every frame build no strings.
    float axis(std::string_view name) const;
    void set_axis(std::string_view name, float value);
    bool button(std::string_view name) const;
    void set_button(std::string_view name, bool held);

    // ---- actions, through the player's bindings ---------------------------------------------
    // A key or pad button that does `a` is held.
    bool held(Action a) const { return !taken_ && (held_actions_ & action_bit(a)) != 0; }
    // One went down this frame.
    bool pressed(Action a) const { return !taken_ && raw_pressed(a); }
    // 0..1: 1 while held, else a trigger's travel when one is bound to `a`.
    float strength(Action a) const;
    // -1..1: strength(positive) - strength(negative).
    float axis(Action negative, Action positive) const {
        return strength(positive) - strength(negative);
    }
    // The hardware back key (Escape on the desktop, or whatever does Back) went down this frame.
    bool back_pressed() const { return pressed(Action::Back); }
    // The whole stick that steers, and the stick whose up-down axis moves the throttle (zero
    // when none does), as they read: no dead zone yet (see past_dead_zone).
    Vec2 steering_stick() const;
    Vec2 throttle_stick() const;
    const Bindings& bindings() const { return bindings_; }
    // Held keys and buttons do what the new bindings give them from now on.
    void set_bindings(const Bindings& b);
    // Whether key `k` does `a` (the window's own keys ask).
    bool does(Key k, Action a) const {
        return (key_actions_[static_cast<std::size_t>(k)] & action_bit(a)) != 0;
    }

    // ---- the devices themselves --------------------------------------------------------------
    bool key_down(Key k) const { return !taken_ && raw_key_down(k); }
    bool key_held(Key k) const { return !taken_ && held_[static_cast<std::size_t>(k)]; }
    const std::vector<Key>& keys_down() const { return taken_ ? none_down_ : down_list_; }
    bool pad_button_held(PadButton b) const {
        return !taken_ && pad_held_[static_cast<std::size_t>(b)] > 0;
    }
    // A pad button went down this frame.
    bool pad_pressed() const { return !taken_ && pad_down_.any(); }
    float pad_axis(PadAxis a) const { return pad_axes_[static_cast<std::size_t>(a)]; }

    const std::vector<Touch>& touches() const { return taken_ ? no_touches_ : touches_; }
    int touch_count() const { return static_cast<int>(touches().size()); }

    // A full-screen layer over the game (a shown ad) takes the keys and touches while it is
    // up: game code then reads no key, no action, no back press and no touch. The UI, which
    // hands presses to whatever lies on top, and the layer itself read them through the raw_
    // calls. Taking holds at once; giving back waits for the next frame, so the press that
    // closed the layer does not reach the game as well.
    void take_for_overlay(bool taken);
    bool taken_by_overlay() const { return taken_; }
    bool raw_key_down(Key k) const { return down_[static_cast<std::size_t>(k)]; }
    bool raw_key_held(Key k) const { return held_[static_cast<std::size_t>(k)]; }
    // How many pads hold the button.
    int raw_pad_presses(PadButton b) const { return pad_held_[static_cast<std::size_t>(b)]; }
    // Whether the next frame's game code will find the keys and touches taken (a layer given
    // them back this frame has them back in the next).
    bool taken_next_frame() const { return taken_ && !give_back_; }
    bool raw_pressed(Action a) const { return (down_actions_ & action_bit(a)) != 0; }
    const std::vector<Touch>& raw_touches() const { return touches_; }

    // Where the mouse hovers (pixels, origin bottom left), also while no button is held, for
    // hover looks; pointer_present() is false without a mouse or once it left the window.
    bool pointer_present() const { return pointer_present_; }
    Vec2 pointer_position() const { return pointer_position_; }

    // How the player wants the sticks read: the dead zone cut off the pad's sticks (a circle
    // around the centre reads 0, the rest is rescaled to start from 0), the sensitivity that
    // multiplies what is past it, and whether the flight's pitch is flipped. The pilot input
    // applies them, once.
    struct StickTuning {
        float dead_zone = 0.15f;
        float sensitivity = 1.0f;
        bool invert_pitch = false;
    };
    const StickTuning& stick_tuning() const { return tuning_; }
    void set_stick_tuning(const StickTuning& t) { tuning_ = t; }

    // Front end side: queue events; they take effect at the next begin_frame().
    void feed_pointer(Vec2 position, bool present = true);
    void feed_key(Key key, bool pressed);
    // A key by its name (platform/keys.h), for tests and tools; an unknown name is logged and
    // changes nothing.
    void feed_key(std::string_view name, bool pressed);
    // Counted: while two pads hold a button it stays held until both let go.
    void feed_pad_button(PadButton button, bool pressed);
    // Sticks -1..1 (right and up positive), triggers 0..1; read at once.
    void set_pad_axis(PadAxis axis, float value);
    // A pad that went away: every button up, sticks and triggers at rest.
    void release_pad();
    void feed_touch_down(int id, Vec2 position);
    void feed_touch_move(int id, Vec2 position);
    void feed_touch_up(int id, Vec2 position, bool canceled = false);
    // Engine side: first step of every frame.
    void begin_frame();
    // At most one; null takes it away.
    void set_feed_tap(InputFeedTap* tap) { tap_ = tap; }
    InputFeedTap* feed_tap() const { return tap_; }

  private:
    bool known(std::string_view name, const char* kind) const;
    // Looked up by view as well as by string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    using NameSet = std::unordered_set<std::string, NameHash, std::equal_to<>>;
    // Names to values, never erased. Callers pass the same literals every frame, so the entry
    // last found for a view's address is remembered and only its bytes compared next time.
    template <class V>
    class NameMap {
      public:
        V* find(std::string_view name) const {
            Memo& m = memo_[(reinterpret_cast<std::uintptr_t>(name.data()) >> 3) % kMemo];
            if (m.data == name.data() && m.entry && m.entry->first.size() == name.size() &&
                std::char_traits<char>::compare(m.entry->first.data(), name.data(), name.size()) ==
                    0)
                return &m.entry->second;
            auto it = map_.find(name);
            if (it == map_.end()) return nullptr;
            m = Memo{name.data(), &*it};
            return &it->second;
        }
        void emplace(std::string_view name, V value) const { map_.emplace(name, value); }

      private:
        using Map = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;
        static constexpr std::size_t kMemo = 32;
        struct Memo {
            const char* data = nullptr;
            typename Map::value_type* entry = nullptr;
        };
        mutable Map map_;
        mutable Memo memo_[kMemo];
    };
    struct PendingKey {
        Key key;
        bool pressed;
    };
    struct PendingButton {
        PadButton button;
        bool pressed;
    };
    void work_out_actions();
    float trigger(PadSource s) const;
    struct PendingTouch {
        int id;
        TouchPhase phase;
        Vec2 position;
    };
    NameSet declared_;
    mutable NameSet warned_;
    Log* log_ = nullptr;
    StickTuning tuning_;
    // A known name is stored (at 0 or not held) when first read, so later reads are one look-up.
    NameMap<float> axes_;
    NameMap<bool> buttons_;
    std::bitset<kKeyCount> down_;
    std::bitset<kKeyCount> held_;
    std::vector<Key> down_list_;
    std::vector<PendingKey> pending_keys_;
    std::array<int, kPadButtonCount> pad_held_{};
    std::bitset<kPadButtonCount> pad_down_;
    std::vector<PendingButton> pending_buttons_;
    bool pad_released_ = false;
    std::array<float, kPadAxisCount> pad_axes_{};
    Bindings bindings_;
    KeyActions key_actions_{};
    PadButtonActions pad_actions_{};
    ActionSet held_actions_ = 0;
    ActionSet down_actions_ = 0;
    std::vector<PendingTouch> pending_touches_;
    std::vector<Touch> touches_;
    Vec2 pointer_position_{0.0f};
    Vec2 pending_pointer_{0.0f};
    bool pointer_present_ = false;
    bool pending_pointer_present_ = false;
    bool pointer_fed_ = false;
    bool taken_ = false;
    bool give_back_ = false;
    InputFeedTap* tap_ = nullptr;
    const std::vector<Key> none_down_;
    const std::vector<Touch> no_touches_;
};

// A stick as the player wants it read: a circle of `t.dead_zone` around the centre reads 0, the
// travel past it is rescaled to start from 0 and multiplied by the sensitivity, never past 1.
Vec2 past_dead_zone(Vec2 raw, const Input::StickTuning& t);

}  // namespace ondrivel
