#pragma once
// Input state shared by every scene. Owned by the engine; main thread only.
//
// Virtual axes and buttons are written by on-screen controls, the keyboard mapping, a gamepad,
// scripts and game code, and keep their values until written again (a scene load keeps them).
// Keys and touches are fed by the front end between frames and become visible at the start of
// the next frame: a key that went down is "down this frame" for exactly one frame.
//
// Axis and button names share one table: Unity's default ones ("Horizontal", "Vertical",
// "Fire1".."Fire3", "Jump", "Submit", "Cancel", "Mouse X", "Mouse Y", "Mouse ScrollWheel"),
// the game's pitch axis "vert" and the pad axes the desktop layer sets ("Pad LeftX",
// "Pad LeftY", "Pad RightX", "Pad RightY", "Pad LeftTrigger", "Pad RightTrigger"). Any other
// name must be declared first; an undeclared one reads 0 (or not held), is not stored, and is
// logged once per distinct name, so a misspelt name shows in the log instead of reading 0.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

class Input {
  public:
    // Key names are SDL's names ("Escape", "Space", "G", "Up", "Return").
    static constexpr const char* kBackKey = "Escape";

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

    bool key_down(std::string_view key) const { return !taken_ && raw_key_down(key); }
    bool key_held(std::string_view key) const {
        return !taken_ && !held_.empty() && held_.contains(key);
    }
    const std::vector<std::string>& keys_down() const { return taken_ ? none_down_ : down_list_; }
    // The hardware back key (Escape on the desktop) went down this frame.
    bool back_pressed() const { return key_down(kBackKey); }

    const std::vector<Touch>& touches() const { return taken_ ? no_touches_ : touches_; }
    int touch_count() const { return static_cast<int>(touches().size()); }

    // A full-screen layer over the game (a shown ad) takes the keys and touches while it is
    // up: game code then reads no key, no back press and no touch. The UI, which hands presses
    // to whatever lies on top, and the layer itself read them through the raw_ calls. Taking
    // holds at once; giving back waits for the next frame, so the press that closed the layer
    // does not reach the game as well.
    void take_for_overlay(bool taken);
    bool taken_by_overlay() const { return taken_; }
    bool raw_key_down(std::string_view key) const { return !down_.empty() && down_.contains(key); }
    const std::vector<Touch>& raw_touches() const { return touches_; }

    // Where the mouse hovers (pixels, origin bottom left), also while no button is held, for
    // hover looks; pointer_present() is false without a mouse or once it left the window.
    bool pointer_present() const { return pointer_present_; }
    Vec2 pointer_position() const { return pointer_position_; }

    // How the player wants the sticks read: the front end cuts the dead zone off the pad's
    // sticks (a circle around the centre reads 0, the rest is rescaled to start from 0) and
    // multiplies by the sensitivity; the flight stick flips its pitch axis when inverted.
    struct StickTuning {
        float dead_zone = 0.15f;
        float sensitivity = 1.0f;
        bool invert_pitch = false;
    };
    const StickTuning& stick_tuning() const { return tuning_; }
    void set_stick_tuning(const StickTuning& t) { tuning_ = t; }

    // Front end side: queue events; they take effect at the next begin_frame().
    void feed_pointer(Vec2 position, bool present = true);
    void feed_key(const std::string& key, bool pressed);
    void feed_touch_down(int id, Vec2 position);
    void feed_touch_move(int id, Vec2 position);
    void feed_touch_up(int id, Vec2 position, bool canceled = false);
    // Engine side: first step of every frame.
    void begin_frame();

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
        std::string key;
        bool pressed;
    };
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
    NameSet down_;
    NameSet held_;
    std::vector<std::string> down_list_;
    std::vector<PendingKey> pending_keys_;
    std::vector<PendingTouch> pending_touches_;
    std::vector<Touch> touches_;
    Vec2 pointer_position_{0.0f};
    Vec2 pending_pointer_{0.0f};
    bool pointer_present_ = false;
    bool pending_pointer_present_ = false;
    bool pointer_fed_ = false;
    bool taken_ = false;
    bool give_back_ = false;
    const std::vector<std::string> none_down_;
    const std::vector<Touch> no_touches_;
};

}  // namespace ondrivel
