/*
 * Builds the settings dialog and keeps its widgets in step with the player's settings. A widget
 * changes a copy of PlayerSettings through SettingsScreen::edit, which hands it to the Settings
 * service and then runs the refreshers, closures that read the current settings back into
 * captions, bars and colours. Rebinding takes a longer way: a click starts a capture in the
 * service, update polls for its end, and finish_capture turns the captured name into a binding.
 * The name in capture_slot_ says which button is waiting, and an empty one means that none is.
 */
#include "scenes/settings_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <tuple>

#include "frontend/menu_icons.h"
#include "platform/ad_network.h"
#include "platform/audio.h"
#include "platform/engine.h"
#include "platform/prefs.h"
#include "progress/PrefKeys.h"
#include "scenes/draw_distance.h"
#include "ui/theme.h"

namespace ondrivel {

namespace {

constexpr Vec4 kSliderFill{0.3f, 0.62f, 0.95f, 1.0f};

// Canvas units. The layout is worked out against this size: the four tabs end at 40 + 246 * 3 +
// 232 = 1010 of 1040, and between the pages' top at 170 and the foot's rule, 80 above the bottom,
// a page has 640 - 170 - 80 = 390 to use.
constexpr Vec2 kBoxSize{1040.0f, 640.0f};
constexpr float kRowFont = 22.0f;

// Indexed by the integer value of SettingsScreen::Page, as are the titles, tabs and pages, so the
// order here, in the enum and in the build calls at the end must agree. The name goes to the tab;
// its page gets the same name with "Page" appended.
const char* const kPageNames[] = {"SettingsSound", "SettingsControls", "SettingsGamepad",
                                  "SettingsGraphics"};
const char* const kPageTitles[] = {"SOUND", "CONTROLS", "GAMEPAD", "GRAPHICS"};

// Rounded sprites shared by the widgets drawn alike.
class Sprites : public icons::RoundedBoxes {
  public:
    Sprites() : RoundedBoxes(theme::kSpriteScale) {}
};

// Precondition: the object itself carries a Text, since the result is dereferenced without a
// check.
Text& text_of(GameObject& o) {
    return *o.get_component<Text>();
}

// Positions count from the parent's top left corner with y up, so places further down have a more
// negative y.
GameObject& label(GameObject& parent, const std::string& name, const std::string& text, Vec2 pos,
                  Vec2 size, float font, Vec4 colour, TextAnchor align = TextAnchor::MiddleLeft) {
    auto& l = ui::label(parent, name, text, Vec2(0.0f, 1.0f), pos, size, font, colour);
    auto& t = text_of(l);
    t.alignment = align;
    // A caption too long for its box shrinks toward 12 instead of spilling over; callers that want
    // a fixed size switch this off again.
    t.best_fit = true;
    t.min_size = 12.0f;
    // The pivot sits at the top left, so positions read like a page's.
    l.get_component<RectTransform>()->pivot = Vec2(0.0f, 1.0f);
    return l;
}

// A slider's track: a press or a drag along it sets the value.
class SliderDrag : public Behaviour<SliderDrag>, public PointerHandler {
  public:
    // Receives 0 at the track's left end and 1 at its right end; turning that into a value and
    // rounding it to steps is left to the receiver.
    std::function<void(float fraction)> on_change;
    void pointer_down(const PointerEvent& e) override { at(e); }
    void pointer_drag(const PointerEvent& e) override { at(e); }

  private:
    // A track from x = 100 to 460 pressed at 280 gives (280 - 100) / 360 = 0.5. A drag may run on
    // past the ends, so 600 is clamped to 1.
    void at(const PointerEvent& e) {
        auto* rt = game_object().get_component<RectTransform>();
        if (!rt || !on_change) return;
        const UiRect r = rt->canvas_rect();
        // A track without width would make the division below meaningless.
        if (r.size().x <= 0.0f) return;
        on_change(std::clamp((e.position.x - r.min.x) / r.size().x, 0.0f, 1.0f));
    }
};

// Lives only while build_settings_screen runs, but the closures it makes stay with the widgets and
// the screen. They therefore capture the screen's pointer, copies of the functions and Refs to
// widgets, and must not capture the Builder or a reference to one of its parameters.
struct Builder {
    SettingsScreen& screen;
    Sprites sprites;
    // Stays null when the engine has no Audio service.
    AudioClipPtr click;

    GameObject& button(GameObject& parent, const std::string& name, const std::string& text,
                       Vec2 pos, Vec2 size, Vec4 colour, std::function<void()> fn,
                       float font = 22.0f) {
        auto& b =
            ui::button(parent, name, text, Vec2(0.0f, 1.0f), pos, size, std::move(fn), colour);
        b.get_component<RectTransform>()->pivot = Vec2(0.0f, 1.0f);
        // The corner is held to 0.3 of the height, so a key cap 36 high gets at most 10.8 and low
        // buttons keep straight sides.
        b.get_component<UiImage>()->sprite =
            sprites.box(size, std::min(theme::kButtonCorner, size.y * 0.3f));
        auto& btn = *b.get_component<Button>();
        btn.click_sound = click;
        if (GameObject* t = b.find_child("Text")) {
            text_of(*t).font_size = font;
            text_of(*t).min_size = 11.0f;
        }
        return b;
    }

    // Relies on the button having a child named "Text" even when it was made with an empty
    // caption; the refreshers of the toggles and binding rows rely on the same.
    Text& caption_of(GameObject& b) { return text_of(*b.find_child("Text")); }

    // A rule under a row's label: "Label ........ [control]".
    void row_label(GameObject& page, const std::string& name, const std::string& text, float y,
                   float width = 330.0f) {
        // The default width ends the label at 40 + 330 = 370, ten short of the controls, which
        // start at 380.
        label(page, name + " Label", text, Vec2(40.0f, y), Vec2(width, 48.0f), kRowFont,
              theme::kBodyText);
    }

    // − [=====     ] + 80 %
    void slider(GameObject& page, const std::string& name, const std::string& text, float y,
                float lo, float hi, float step, std::function<float(const PlayerSettings&)> get,
                std::function<void(PlayerSettings&, float)> set,
                std::function<std::string(float)> format) {
        // `step` must be above zero, because the buttons and the track both divide by it. `lo` has
        // to be a whole number of steps, as 0.5 is of 0.1 and 0.7 of 0.05: the buttons round to
        // multiples counted from zero, the track to steps counted from `lo`, and otherwise the two
        // would land on different values.
        row_label(page, name, text, y);
        SettingsScreen* s = &screen;
        // Makes the click handler for one direction. The value is read when the button is pressed,
        // not when the row is built, so a change made elsewhere in between is the starting point.
        auto nudge = [s, get, set, lo, hi, step](float dir) {
            return [s, get, set, lo, hi, step, dir] {
                s->edit([&](PlayerSettings& p) {
                    // With a step of 0.1, a value of 0.73 written by hand goes up to 0.83 and
                    // rounds to 0.8. From 1.0 it reaches 1.1 and is clamped back to `hi`, which
                    // edit sees as no change.
                    const float v = get(p) + dir * step;
                    // Whole steps, so repeated presses land on round values.
                    set(p, std::clamp(std::round(v / step) * step, lo, hi));
                });
            };
        };
        button(page, name + "Less", "\u2212", Vec2(380.0f, y), Vec2(48.0f, 48.0f),
               theme::kButtonQuiet, nudge(-1.0f), 28.0f);
        // The track fills the space between the two buttons with 16 free on either side: 428 to
        // 444 and 804 to 820. The refresher below scales the bar by a literal 360, which has to
        // follow kTrackW if that changes. Lowering the track by 14 centres its height of 20 in the
        // row's 48.
        constexpr float kTrackX = 444.0f, kTrackW = 360.0f;
        auto& track = ui::image(page, name + " Track", Vec2(0.0f, 1.0f), Vec2(kTrackX, y - 14.0f),
                                Vec2(kTrackW, 20.0f), theme::kTrack);
        track.get_component<RectTransform>()->pivot = Vec2(0.0f, 1.0f);
        track.get_component<UiImage>()->sprite = sprites.box(Vec2(kTrackW, 20.0f), 10.0f);
        auto& fill = ui::image(track, "Fill", Vec2(0.0f, 0.5f), Vec2(0.0f), Vec2(kTrackW, 20.0f),
                               kSliderFill);
        // Pivoted at its left edge, so that changing the width alone makes the bar grow to the
        // right.
        fill.get_component<RectTransform>()->pivot = Vec2(0.0f, 0.5f);
        fill.get_component<UiImage>()->sprite = sprites.box(Vec2(kTrackW, 20.0f), 10.0f);
        // The bar covers part of the track; letting presses through keeps the filled part as
        // draggable as the rest.
        fill.get_component<UiImage>()->raycast_target = false;
        auto& drag = track.add_component<SliderDrag>();
        // For 0.7 to 1.0 in steps of 0.05, a press at 0.4 of the track gives 0.12 / 0.05 = 2.4
        // steps, rounded to 2, so 0.8. Pointer moves that stay within the same step produce the
        // same value again, and edit then commits nothing.
        drag.on_change = [s, set, lo, hi, step](float f) {
            s->edit([&](PlayerSettings& p) {
                set(p, std::clamp(lo + std::round(f * (hi - lo) / step) * step, lo, hi));
            });
        };
        button(page, name + "More", "+", Vec2(820.0f, y), Vec2(48.0f, 48.0f), theme::kButtonQuiet,
               nudge(1.0f), 28.0f);
        auto& value = label(page, name + " Value", "", Vec2(884.0f, y), Vec2(110.0f, 48.0f),
                            kRowFont, theme::kAccent);
        // Refs rather than references, because the refresher outlives this call; it checks them
        // each time it runs.
        Ref<RectTransform> fill_rt(fill.get_component<RectTransform>());
        Ref<Text> value_ref(value.get_component<Text>());
        screen.refreshers.push_back([s, get, lo, hi, format, fill_rt, value_ref] {
            const float v = get(current(*s));
            // A range of no width would divide by zero, so it shows as empty. Otherwise 0.8
            // between 0.7 and 1.0 is a third of the way, which makes the bar 120 of 360 wide.
            const float f = hi > lo ? std::clamp((v - lo) / (hi - lo), 0.0f, 1.0f) : 0.0f;
            // At least the rounded ends, so an empty bar still shows where it starts.
            if (RectTransform* rt = fill_rt.get()) rt->size_delta.x = std::max(20.0f, f * 360.0f);
            if (Text* t = value_ref.get()) t->text = format(v);
        });
    }

    // [ ON ] with a hint beside it.
    void toggle(GameObject& page, const std::string& name, const std::string& text, float y,
                std::function<bool(const PlayerSettings&)> get,
                std::function<void(PlayerSettings&, bool)> set,
                std::function<std::string(const PlayerSettings&, bool)> hint = {}) {
        row_label(page, name, text, y);
        SettingsScreen* s = &screen;
        // The caption starts empty and is filled in by the first refresh. The click flips the
        // value found in the copy that edit passes in, not one remembered from when the row was
        // drawn.
        auto& b = button(page, name, "", Vec2(380.0f, y), Vec2(140.0f, 48.0f), theme::kButtonQuiet,
                         [s, get, set] { s->edit([&](PlayerSettings& p) { set(p, !get(p)); }); });
        Ref<GameObject> bref(b);
        Ref<Text> hint_ref;
        if (hint)
            hint_ref = Ref<Text>(label(page, name + " Hint", "", Vec2(540.0f, y),
                                       Vec2(460.0f, 48.0f), 19.0f, theme::kMutedText)
                                     .get_component<Text>());
        screen.refreshers.push_back([s, get, bref, hint_ref, hint] {
            GameObject* o = bref.get();
            if (!o) return;
            // One snapshot serves caption, colour and hint, so they agree with each other. The
            // hint gets the whole settings because it may depend on other fields, as the one for
            // inverted pitch does on the key bindings.
            const PlayerSettings p = current(*s);
            const bool on = get(p);
            text_of(*o->find_child("Text")).text = on ? "ON" : "OFF";
            o->get_component<UiImage>()->colour = on ? theme::kButtonGo : theme::kButtonQuiet;
            if (Text* h = hint_ref.get()) h->text = hint(p, on);
        });
    }

    // < value >
    void choice(GameObject& page, const std::string& name, const std::string& text, float y,
                int count, std::function<int(const PlayerSettings&)> get,
                std::function<void(PlayerSettings&, int)> set,
                std::function<std::string(const PlayerSettings&, int)> caption,
                std::function<std::string(const PlayerSettings&, int)> hint = {}) {
        // `count` is fixed when the row is built, while `caption` and `hint` are asked anew at
        // each refresh. A setter whose list can be shorter than `count` has to clamp the index
        // itself, as the window size row does.
        row_label(page, name, text, y);
        SettingsScreen* s = &screen;
        // Steps stop at both ends and do not wrap round. The inner max keeps the upper bound from
        // falling below the lower one when `count` is 0, which std::clamp does not allow.
        auto step = [s, get, set, count](int dir) {
            return [s, get, set, count, dir] {
                s->edit([&](PlayerSettings& p) {
                    set(p, std::clamp(get(p) + dir, 0, std::max(count - 1, 0)));
                });
            };
        };
        button(page, name + " Previous", "<", Vec2(380.0f, y), Vec2(48.0f, 48.0f),
               theme::kButtonQuiet, step(-1), 26.0f);
        auto& value = label(page, name + " Value", "", Vec2(436.0f, y), Vec2(200.0f, 48.0f),
                            kRowFont, theme::kAccent, TextAnchor::MiddleCenter);
        button(page, name + " Next", ">", Vec2(644.0f, y), Vec2(48.0f, 48.0f), theme::kButtonQuiet,
               step(1), 26.0f);
        Ref<Text> hint_ref;
        if (hint)
            hint_ref = Ref<Text>(label(page, name + " Hint", "", Vec2(712.0f, y),
                                       Vec2(290.0f, 48.0f), 18.0f, theme::kMutedText)
                                     .get_component<Text>());
        Ref<Text> value_ref(value.get_component<Text>());
        screen.refreshers.push_back([s, get, caption, hint, value_ref, hint_ref] {
            const PlayerSettings p = current(*s);
            const int i = get(p);
            if (Text* t = value_ref.get()) t->text = caption(p, i);
            if (Text* h = hint_ref.get()) h->text = hint(p, i);
        });
    }

    // Label [key] [key]: a click waits for the key to put there.
    void key_row(GameObject& page, const KeyAction& a, Vec2 at) {
        label(page, std::string("Key ") + a.id + " Label", a.label, at, Vec2(224.0f, 36.0f), 20.0f,
              theme::kBodyText);
        SettingsScreen* s = &screen;
        // The pointer is kept by the closures, so the action must live as long as the screen; the
        // callers pass elements of the list that key_actions returns by reference.
        const KeyAction* action = &a;
        for (std::size_t i = 0; i < a.keys; ++i) {
            // This name is the button's object name and also the value of capture_slot_ while it
            // waits, which is how the refresher below recognises its own button.
            const std::string name = key_button_name(a, i);
            // Two caps end at 40 + 232 + 122 + 114 = 508 in the left column, clear of the right
            // column at 530.
            auto& cap = button(
                page, name, "", Vec2(at.x + 232.0f + 122.0f * static_cast<float>(i), at.y),
                Vec2(114.0f, 36.0f), theme::kKeyCapFace,
                [s, action, i] { s->start_key_capture(*action, i); }, 19.0f);
            caption_of(cap).colour = theme::kDarkText;
            Ref<GameObject> ref(cap);
            screen.refreshers.push_back([s, action, i, name, ref] {
                GameObject* o = ref.get();
                if (!o) return;
                // Drawn from the screen's capture state at each refresh, so starting or ending a
                // capture has to be followed by a refresh for the prompt to appear or go.
                const bool waiting = s->capturing_slot() == name;
                text_of(*o->find_child("Text")).text =
                    waiting ? "press\u2026"
                            : key_caption(current(*s).bindings.key(action->action, i));
                o->get_component<UiImage>()->colour =
                    waiting ? theme::kHighlight : theme::kKeyCapFace;
            });
        }
    }

    // Label [button], `width` wide in all.
    void pad_row(GameObject& page, const PadAction& a, Vec2 at, float width) {
        // The cap has a fixed width and the label takes the rest: a row 304 wide leaves 304 - 128
        // - 8 = 168 for the label.
        const float cap_w = 128.0f, label_w = width - cap_w - 8.0f;
        label(page, std::string("Pad ") + a.id + " Label", a.label, at, Vec2(label_w, 36.0f), 20.0f,
              theme::kBodyText);
        SettingsScreen* s = &screen;
        const PadAction* action = &a;
        // As with the keys, the name doubles as the capture slot that start_pad_capture sets.
        const std::string name = pad_button_row_name(a);
        auto& cap = button(
            page, name, "", Vec2(at.x + label_w + 8.0f, at.y), Vec2(cap_w, 36.0f),
            theme::kButtonQuiet, [s, action] { s->start_pad_capture(*action); }, 19.0f);
        Ref<GameObject> ref(cap);
        screen.refreshers.push_back([s, action, name, ref] {
            GameObject* o = ref.get();
            if (!o) return;
            const bool waiting = s->capturing_slot() == name;
            text_of(*o->find_child("Text")).text =
                waiting ? "press\u2026" : pad_caption(current(*s).bindings.button(action->control));
            o->get_component<UiImage>()->colour = waiting ? theme::kHighlight : theme::kButtonQuiet;
        });
    }

    // Label < stick or trigger >: steps through what the action may be bound to.
    void pad_axis_row(GameObject& page, const PadAxisAction& a, Vec2 at) {
        const std::string name = std::string("PadAxis ") + a.id;
        label(page, name + " Label", a.label, at, Vec2(200.0f, 38.0f), 20.0f, theme::kBodyText);
        SettingsScreen* s = &screen;
        const PadAnalogue analogue = a.analogue;
        auto step = [s, analogue](int dir) {
            return [s, analogue, dir] {
                s->edit([&](PlayerSettings& p) {
                    // The list must not be empty, or the clamp's bounds would cross. A current
                    // source that is not in it is found at the end: with four entries that is
                    // place 4, and both a step back (3) and a step on (5, clamped) pick the last
                    // entry.
                    const auto& offered = pad_sources(analogue);
                    const auto at =
                        std::find(offered.begin(), offered.end(), p.bindings.source(analogue)) -
                        offered.begin();
                    // Signed arithmetic, so that stepping back from the first entry gives -1,
                    // which the clamp brings to 0, and not a huge unsigned number.
                    const auto next = std::clamp<std::ptrdiff_t>(
                        at + dir, 0, static_cast<std::ptrdiff_t>(offered.size()) - 1);
                    bind_pad_axis(p.bindings, analogue, offered[static_cast<std::size_t>(next)]);
                });
            };
        };
        button(page, name + " Previous", "<", Vec2(at.x + 208.0f, at.y), Vec2(40.0f, 38.0f),
               theme::kButtonQuiet, step(-1), 24.0f);
        auto& value = label(page, name + " Value", "", Vec2(at.x + 258.0f, at.y),
                            Vec2(158.0f, 38.0f), 20.0f, theme::kAccent, TextAnchor::MiddleCenter);
        button(page, name + " Next", ">", Vec2(at.x + 426.0f, at.y), Vec2(40.0f, 38.0f),
               theme::kButtonQuiet, step(1), 24.0f);
        Ref<Text> value_ref(value.get_component<Text>());
        screen.refreshers.push_back([s, analogue, value_ref] {
            if (Text* t = value_ref.get())
                t->text = pad_axis_caption(current(*s).bindings.source(analogue));
        });
    }

    // Returns a copy, or the defaults when there is no Settings service, so the widgets still have
    // something to draw. It is static because the refreshers call it after the Builder has gone.
    static PlayerSettings current(const SettingsScreen& s) {
        const Settings* settings = s.engine().service<Settings>();
        return settings ? settings->current() : PlayerSettings{};
    }
};

// "~/.config/ondrivel/settings.json" rather than the whole home folder's path.
std::string home_short(const std::string& path) {
    // With HOME at /home/me, /home/me/a.json becomes ~/a.json, while /home/me2/a.json stays whole
    // because the character after the prefix must be a slash. An unset HOME and a HOME of just "/"
    // leave the path as it is.
    const char* home = std::getenv("HOME");
    const std::string h = home ? home : "";
    if (h.size() > 1 && path.size() > h.size() && path.compare(0, h.size(), h) == 0 &&
        path[h.size()] == '/')
        return "~" + path.substr(h.size());
    return path;
}

std::string percent(float v) {
    // Rounded and not cut off, since steps such as 0.05 have no exact float form and a value a
    // hair under a whole percent would otherwise read one too low.
    return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + " %";
}

// The offered sizes, with the player's own (one they dragged the window to, or wrote in the
// file) sorted in by area, so that the row shows it and steps from it to its neighbours.
std::vector<std::pair<int, int>> window_sizes(const PlayerSettings& p) {
    // A copy, so that inserting does not touch the shared list.
    std::vector<std::pair<int, int>> sizes = offered_window_sizes();
    const std::pair<int, int> own{p.window_width, p.window_height};
    // Either way the result contains the player's size, which lets the window size row look up its
    // index without handling a miss.
    if (std::find(sizes.begin(), sizes.end(), own) != sizes.end()) return sizes;
    // The place is before the first larger area, or at the end if there is none, which presumes
    // the offered sizes run from small to large. Between 800 × 600 (480,000) and 1280 × 720
    // (921,600), for instance, 1000 × 700 (700,000) would go in the middle.
    const auto after = std::find_if(sizes.begin(), sizes.end(), [&](const auto& s) {
        return s.first * s.second > own.first * own.second;
    });
    sizes.insert(after, own);
    return sizes;
}

// True when the player's size matches no offered one exactly, in width and height; the size row
// uses it for its hint.
bool own_window_size(const PlayerSettings& p) {
    const auto& offered = offered_window_sizes();
    return std::find(offered.begin(), offered.end(),
                     std::pair<int, int>{p.window_width, p.window_height}) == offered.end();
}

void build_sound_page(Builder& b, GameObject& page) {
    b.slider(
        page, "MasterVolume", "Master volume", -20.0f, 0.0f, 1.0f, 0.1f,
        [](const PlayerSettings& p) { return p.master_volume; },
        [](PlayerSettings& p, float v) { p.master_volume = v; }, percent);
    b.slider(
        page, "EffectsVolume", "Effects (clicks, rings, splashes)", -96.0f, 0.0f, 1.0f, 0.1f,
        [](const PlayerSettings& p) { return p.effects_volume; },
        [](PlayerSettings& p, float v) { p.effects_volume = v; }, percent);
    auto& note = label(page, "SoundNote", "", Vec2(40.0f, -180.0f), Vec2(940.0f, 90.0f), 20.0f,
                       theme::kMutedText, TextAnchor::UpperLeft);
    // A paragraph at a fixed size: it wraps, and the shrinking that label() switched on is taken
    // back.
    text_of(note).wrap = true;
    text_of(note).best_fit = false;
    SettingsScreen* s = &b.screen;
    Ref<Text> ref(note.get_component<Text>());
    b.screen.refreshers.push_back([s, ref] {
        Text* t = ref.get();
        if (!t) return;
        // The switch is a stored preference outside PlayerSettings, and one that was not stored
        // yet counts as on. The comparison in update does not notice a change to it, so the note
        // is as fresh as the last refresh; opening the screen runs one.
        const int sound = s->engine().prefs().get_int(prefkeys::Sound, 1);
        t->text = sound == 0 ? "Sound is switched off with the speaker button of the main menu. "
                               "These levels apply again once it is back on."
                             : "The engine's drone follows the master volume; the effects "
                               "level sets the one-off sounds on top of it. The speaker "
                               "button of the main menu still switches all sound off.";
    });
}

void build_controls_page(Builder& b, GameObject& page) {
    b.toggle(
        page, "InvertPitch", "Invert pitch", -6.0f,
        [](const PlayerSettings& p) { return p.invert_pitch; },
        [](PlayerSettings& p, bool v) { p.invert_pitch = v; },
        [](const PlayerSettings& p, bool on) {
            // The dive keys wherever the player put them: "W, ↑ and the stick ...".
            std::string keys;
            // Joins the captions with commas. As the hint is rebuilt at each refresh, giving the
            // dive another key changes this sentence at once.
            for (std::size_t i = 0; i < Bindings::kKeysPerAction; ++i)
                keys += (i == 0 ? "" : ", ") + key_caption(p.bindings.key(Action::NoseDown, i));
            return keys + " and the stick pushed forward " + (on ? "climb" : "dive");
        });
    label(page, "KeysCaption", "KEYS, BY THEIR PLACE ON THE KEYBOARD \u2014 CLICK ONE TO CHANGE IT",
          Vec2(40.0f, -56.0f), Vec2(940.0f, 30.0f), 17.0f, theme::kMutedText);
    const auto& actions = key_actions();
    // Rounded up, so an odd count puts the extra action in the left column: seven actions split
    // into four and three.
    const std::size_t half = (actions.size() + 1) / 2;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // The right column starts again at the top: with a half of 4, action 4 goes to x = 530 and
        // y = -86, and action 5 to y = -128.
        const float x = i < half ? 40.0f : 530.0f;
        const float y = -86.0f - 42.0f * static_cast<float>(i < half ? i : i - half);
        b.key_row(page, actions[i], Vec2(x, y));
    }
}

void build_gamepad_page(Builder& b, GameObject& page) {
    b.slider(
        page, "StickSensitivity", "Stick sensitivity", -2.0f, 0.5f, 2.0f, 0.1f,
        [](const PlayerSettings& p) { return p.stick_sensitivity; },
        [](PlayerSettings& p, float v) { p.stick_sensitivity = v; },
        [](float v) {
            // One decimal place is wanted, where std::to_string would print six. The widest value,
            // 2.0 with its sign, fits the buffer easily.
            char buf[16];
            std::snprintf(buf, sizeof buf, "%.1f\u00d7", static_cast<double>(v));
            return std::string(buf);
        });
    b.slider(
        page, "DeadZone", "Stick dead zone", -56.0f, 0.0f, 0.5f, 0.05f,
        [](const PlayerSettings& p) { return p.dead_zone; },
        [](PlayerSettings& p, float v) { p.dead_zone = v; }, percent);
    label(page, "PadAxesCaption", "STICKS AND TRIGGERS \u2014 < > PICKS WHICH ONE DOES WHAT",
          Vec2(40.0f, -110.0f), Vec2(940.0f, 24.0f), 17.0f, theme::kMutedText);
    const auto& axes = pad_axis_actions();
    // Even places go left and odd ones right. There is room for two rows: the second starts at
    // -136 - 42 = -178 and ends at -216, just above the next caption at -222, so a fifth entry
    // would run into it.
    for (std::size_t i = 0; i < axes.size(); ++i)
        b.pad_axis_row(
            page, axes[i],
            Vec2(i % 2 == 0 ? 40.0f : 530.0f, -136.0f - 42.0f * static_cast<float>(i / 2)));
    label(page, "PadCaption", "BUTTONS \u2014 CLICK ONE, THEN PRESS THE PAD BUTTON FOR IT",
          Vec2(40.0f, -222.0f), Vec2(940.0f, 24.0f), 17.0f, theme::kMutedText);
    // Three rows across three columns: four rows of two would run into the foot of the box.
    const auto& actions = pad_actions();
    // Filled column by column: action 4 is column 1, row 1, at x = 40 + 322 = 362 and y = -250 -
    // 40 = -290. Three columns end at 40 + 3 * 304 + 2 * 18 = 988, so nine actions fit, and the
    // last row ends at -366, within the page's 390.
    constexpr std::size_t kRows = 3;
    constexpr float kColumnWidth = 304.0f, kColumnGap = 18.0f;
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const auto column = static_cast<float>(i / kRows), row = static_cast<float>(i % kRows);
        b.pad_row(page, actions[i],
                  Vec2(40.0f + (kColumnWidth + kColumnGap) * column, -250.0f - 40.0f * row),
                  kColumnWidth);
    }
}

void build_graphics_page(Builder& b, GameObject& page) {
    b.choice(
        page, "Quality", "Quality", -10.0f, 3,
        [](const PlayerSettings& p) { return static_cast<int>(p.quality); },
        [](PlayerSettings& p, int i) { p.quality = static_cast<GraphicsQuality>(i); },
        [](const PlayerSettings&, int i) {
            // The row's index is the integer value of GraphicsQuality, so these names must stand
            // in the enum's order.
            static const char* const kNames[] = {"Low", "Medium", "High"};
            return std::string(kNames[std::clamp(i, 0, 2)]);
        },
        [](const PlayerSettings&, int i) {
            const auto q = static_cast<GraphicsQuality>(i);
            const int n = multisample_count(q);
            // The hint is worked out from the functions that give the sample count and the
            // distance share, so it follows changes to them. Four samples and a share of 0.6 would
            // read "4× anti-aliasing, 60 % distance"; zero samples and a full share have wordings
            // of their own.
            const int share = static_cast<int>(std::lround(draw_distance_share(q) * 100.0f));
            return (n ? std::to_string(n) + "\u00d7 anti-aliasing"
                      : std::string("no anti-aliasing")) +
                   (share >= 100 ? std::string(", full distance")
                                 : ", " + std::to_string(share) + " % distance");
        });
    // One more place than offered, for the player's own size when there is one.
    const int places = static_cast<int>(offered_window_sizes().size()) + 1;
    b.choice(
        page, "WindowSize", "Window size", -72.0f, places,
        [](const PlayerSettings& p) {
            // The list depends on the settings, so the index has to be looked up afresh each time;
            // window_sizes guarantees a match.
            const auto sizes = window_sizes(p);
            return static_cast<int>(
                std::find(sizes.begin(), sizes.end(),
                          std::pair<int, int>{p.window_width, p.window_height}) -
                sizes.begin());
        },
        [](PlayerSettings& p, int i) {
            // Rebuilt from the settings as they are before the step, so the index means the same
            // as in the getter. When the player's size is an offered one the list is one shorter
            // than the row's count, and the clamp turns a step past its end into no change.
            // Stepping away from an own size drops it from the list, so the arrows do not lead
            // back to it.
            const auto sizes = window_sizes(p);
            const auto& s = sizes[static_cast<std::size_t>(
                std::clamp(i, 0, static_cast<int>(sizes.size()) - 1))];
            p.window_width = s.first;
            p.window_height = s.second;
        },
        [](const PlayerSettings& p, int) {
            return std::to_string(p.window_width) + " \u00d7 " + std::to_string(p.window_height);
        },
        [](const PlayerSettings& p, int) {
            // Full screen comes first, because the chosen size has no effect until it is off,
            // whether it is an offered one or the player's own.
            if (p.fullscreen) return std::string("when full screen is off");
            return own_window_size(p) ? std::string("your own size") : std::string();
        });
    b.toggle(
        page, "FullScreen", "Full screen", -134.0f,
        [](const PlayerSettings& p) { return p.fullscreen; },
        [](PlayerSettings& p, bool v) { p.fullscreen = v; },
        [](const PlayerSettings&, bool) { return std::string("F11 switches it too"); });
    b.toggle(
        page, "Vsync", "Vertical sync", -196.0f, [](const PlayerSettings& p) { return p.vsync; },
        [](PlayerSettings& p, bool v) { p.vsync = v; },
        [](const PlayerSettings&, bool on) {
            return on ? std::string("frames wait for the screen: no tearing")
                      : std::string("frames as fast as they come");
        });
    b.slider(
        page, "HudScale", "Flight display (HUD) size", -258.0f, 0.7f, 1.0f, 0.05f,
        [](const PlayerSettings& p) { return p.hud_scale; },
        [](PlayerSettings& p, float v) { p.hud_scale = v; }, percent);
    b.toggle(
        page, "Ghost", "Ghost of your best run", -320.0f,
        [](const PlayerSettings& p) { return p.ghost; },
        [](PlayerSettings& p, bool v) { p.ghost = v; },
        [](const PlayerSettings&, bool on) {
            return on ? std::string("flies beside you where you have won before")
                      : std::string("you fly alone");
        });
}

}  // namespace

std::string key_caption(Key key) {
    // Holds only the keys whose usual name is too long for a cap or has a symbol; others fall back
    // to key_name. Built once, on the first call.
    static const std::map<Key, std::string> kShort = {
        {Key::Up, "\u2191"},         {Key::Down, "\u2193"},
        {Key::Left, "\u2190"},       {Key::Right, "\u2192"},
        {Key::Escape, "Esc"},        {Key::Return, "Enter"},
        {Key::LeftShift, "L Shift"}, {Key::RightShift, "R Shift"},
        {Key::LeftCtrl, "L Ctrl"},   {Key::RightCtrl, "R Ctrl"},
        {Key::LeftAlt, "L Alt"},     {Key::RightAlt, "R Alt"},
        {Key::Backspace, "\u232b"},  {Key::KeypadEnter, "Pad Enter"},
    };
    auto it = kShort.find(key);
    return it == kShort.end() ? std::string(key_name(key)) : it->second;
}

std::string pad_axis_caption(PadSource source) {
    // Without a default label a compiler can point out a source added to the enum but not here.
    // None leaves the switch and reads "Off".
    switch (source) {
        case PadSource::LeftStick:
            return "Left stick";
        case PadSource::RightStick:
            return "Right stick";
        case PadSource::LeftStickY:
            return "Left stick \u2195";
        case PadSource::RightStickY:
            return "Right stick \u2195";
        case PadSource::LeftTrigger:
            return "Left trigger";
        case PadSource::RightTrigger:
            return "Right trigger";
        case PadSource::None:
            break;
    }
    return "Off";
}

std::string pad_caption(PadButton button) {
    static const std::map<PadButton, std::string> kNames = {
        {PadButton::A, "A"},
        {PadButton::B, "B"},
        {PadButton::X, "X"},
        {PadButton::Y, "Y"},
        {PadButton::Back, "Back"},
        {PadButton::Guide, "Guide"},
        {PadButton::Start, "Start"},
        {PadButton::LeftStick, "L stick"},
        {PadButton::RightStick, "R stick"},
        {PadButton::LeftShoulder, "LB"},
        {PadButton::RightShoulder, "RB"},
        {PadButton::DpadUp, "D-pad \u2191"},
        {PadButton::DpadDown, "D-pad \u2193"},
        {PadButton::DpadLeft, "D-pad \u2190"},
        {PadButton::DpadRight, "D-pad \u2192"},
    };
    // Buttons without an entry show the name from pad_button_name.
    auto it = kNames.find(button);
    return it == kNames.end() ? std::string(pad_button_name(button)) : it->second;
}

// Counted from one in the name although `place` counts from zero, so place 0 ends in " 1". The
// name must be distinct for each key button, since the wait for a key is matched by it.
std::string key_button_name(const KeyAction& a, std::size_t place) {
    return std::string("Key ") + a.id + " " + std::to_string(place + 1);
}

std::string pad_button_row_name(const PadAction& a) {
    return std::string("Pad ") + a.id;
}

// Null when the engine has no such service; the screen then still opens, showing defaults, but its
// edits and captures do nothing.
Settings* SettingsScreen::settings() const {
    return engine().service<Settings>();
}

bool SettingsScreen::is_open() const {
    const GameObject* p = panel.get();
    return p && p->active_self();
}

// Opens on the page that was shown last, since page_ outlives a close. The status is set before
// show_page, whose refresh redraws the widgets but leaves the status line alone.
void SettingsScreen::Open() {
    GameObject* p = panel.get();
    if (!p) return;
    p->set_active(true);
    if (Settings* s = settings()) {
        s->set_screen_open(true);
        const auto& problems = s->file_problems();
        if (!problems.empty()) {
            // The first bad field, without the file's path that leads every line.
            const std::string& first = problems.front();
            // Looks for the colon before the quoted field name. A line such as a.json: "vsync" is
            // wrong is cut to "vsync" is wrong, keeping the opening quote; a line without that
            // pattern is shown whole.
            const auto colon = first.find(": \"");
            set_status(std::to_string(problems.size()) +
                       (problems.size() == 1 ? " field" : " fields") +
                       " of the settings file kept the default (see the log): " +
                       (colon == std::string::npos ? first : first.substr(colon + 2)));
        } else {
            // An empty file name means the settings are not kept on disk in this run.
            set_status(s->file().empty()
                           ? "Changes apply at once (this run keeps them in memory)"
                           : "Changes apply at once and are kept in " + home_short(s->file()));
        }
    }
    show_page(page_);
}

void SettingsScreen::Close() {
    capture_slot_.clear();
    if (Settings* s = settings()) s->set_screen_open(false);
    if (GameObject* p = panel.get()) p->set_active(false);
}

// Changing the tab drops a capture on both sides, the screen's slot and the service's wait.
// Otherwise the next key pressed would be bound to a row the player no longer sees.
void SettingsScreen::show_page(Page page) {
    page_ = page;
    capture_slot_.clear();
    if (Settings* s = settings()) s->cancel_capture();
    for (int i = 0; i < 4; ++i) {
        // Exactly one page is active, the one whose index equals the page's integer value, and its
        // tab is coloured to match.
        if (GameObject* p = pages[i].get()) p->set_active(i == static_cast<int>(page));
        if (GameObject* t = tabs[i].get())
            t->get_component<UiImage>()->colour =
                i == static_cast<int>(page) ? theme::kButtonSelected : theme::kButtonQuiet;
    }
    refresh();
}

// Notes the settings being drawn in shown_, which update compares with the service's to catch
// changes made elsewhere. The refreshers of hidden pages run too. A refresher may only read:
// calling edit from one would come back here and recurse.
void SettingsScreen::refresh() {
    if (Settings* s = settings()) shown_ = s->current();
    for (auto& r : refreshers) r();
}

void SettingsScreen::set_status(const std::string& s) {
    status_ = s;
    if (Text* t = status_label.get()) t->text = s;
}

// The one way by which the widgets change settings. `fn` works on a copy, and the service is told
// only if the copy ends up different, so a press at the end of a range writes nothing and leaves
// the status line as it was.
void SettingsScreen::edit(const std::function<void(PlayerSettings&)>& fn) {
    Settings* s = settings();
    if (!s) return;
    // Using another control while a key or button is awaited gives up the wait. finish_capture
    // clears the slot before it calls edit, so its own change does not pass through here.
    if (!capture_slot_.empty()) {
        capture_slot_.clear();
        s->cancel_capture();
    }
    PlayerSettings p = s->current();
    fn(p);
    if (p != s->current()) {
        std::string problem;
        // A false result means the change holds for now but could not be stored, with the reason
        // in `problem`.
        if (s->change(p, problem))
            set_status(s->file().empty() ? "Applied" : "Applied and saved");
        else
            set_status("Applied, but not saved: " + problem);
    }
    // Runs even when nothing changed, to take the prompt off a button whose capture was given up
    // above.
    refresh();
}

// Records where the key is to go, then lets the service wait for it; the result is picked up later
// by update. Starting while another button waits simply replaces the slot, and the refresh at the
// end restores the other button's caption.
void SettingsScreen::start_key_capture(const KeyAction& a, std::size_t place) {
    Settings* s = settings();
    if (!s) return;
    capture_slot_ = key_button_name(a, place);
    capture_label_ = a.label;
    capture_pad_ = false;
    capture_action_ = a.action;
    capture_place_ = place;
    s->begin_capture(Settings::Capture::Key);
    set_status("Press the key for \u201c" + capture_label_ + "\u201d (Esc keeps the one it has)");
    refresh();
}

void SettingsScreen::start_pad_capture(const PadAction& a) {
    Settings* s = settings();
    if (!s) return;
    capture_slot_ = pad_button_row_name(a);
    capture_label_ = a.label;
    capture_pad_ = true;
    // Pad buttons have one place per control, so capture_action_ and capture_place_ are not set
    // here and finish_capture does not read them for a pad capture.
    capture_control_ = a.control;
    s->begin_capture(Settings::Capture::PadButton);
    set_status("Press the pad button for \u201c" + capture_label_ +
               "\u201d (Esc keeps the one it has)");
    refresh();
}

// Called from update once the wait is over, with a key or without one. Expects the Settings
// service to exist, which update has checked.
void SettingsScreen::finish_capture() {
    Settings* s = settings();
    const std::string name = s->take_captured();
    // Cleared before edit is called, which would otherwise take the capture for one still waiting
    // and cancel it.
    capture_slot_.clear();
    // The name is looked up only among the kind that was awaited, so at most one of the two
    // results is set and the lambda below can tell by `button` which binding to change.
    const Key key = capture_pad_ ? Key::None : key_from_name(name);
    const auto button = capture_pad_ ? pad_button_from_name(name) : std::nullopt;
    // A name that matches nothing counts as a change of mind: the old binding stays and the
    // settings are not touched.
    if (key == Key::None && !button) {
        set_status("\u201c" + capture_label_ + "\u201d keeps its " +
                   (capture_pad_ ? "button" : "key"));
        refresh();
        return;
    }
    edit([&](PlayerSettings& p) {
        if (button)
            bind_pad_button(p.bindings, capture_control_, *button);
        else
            bind_key(p.bindings, capture_action_, capture_place_, key);
    });
    set_status("\u201c" + capture_label_ + "\u201d is now on " +
               (button ? pad_caption(*button) : key_caption(key)) +
               (s->file().empty() ? "" : " (saved)"));
}

void SettingsScreen::update() {
    if (!is_open()) return;
    Settings* s = settings();
    if (!s) return;
    // Changed from outside the screen (F11, a window resized by hand): show what holds now.
    if (s->current() != shown_) refresh();
    if (!capture_slot_.empty()) {
        // The slot is still set but the service no longer waits, so the capture has ended and its
        // result is ready to be taken.
        if (s->capturing() == Settings::Capture::None) {
            finish_capture();
        } else if (input().back_pressed()) {
            // The pad's B while a key is awaited: the player changed their mind.
            s->cancel_capture();
            finish_capture();
            // finish_capture has just emptied the slot, so late_update would see the same press in
            // this frame and close the whole screen. The flag prevents that.
            back_used_ = true;
        } else if (!capture_pad_) {
            // A global key went on to do its job (F11 and F3 show theirs at once): say why the
            // wait goes on.
            for (const auto& [action, job] : {std::pair{Action::Help, "opens the help"},
                                              std::pair{Action::Screenshot, "takes screenshots"}})
                if (input().pressed(action))
                    set_status(key_caption(s->current().bindings.key(action, 0)) + " " + job +
                               " everywhere: press another key for \u201c" + capture_label_ +
                               "\u201d (Esc keeps the one it has)");
        }
    }
}

// Closes on a back press only if no capture is waiting and update has not already used that press
// to end one.
void SettingsScreen::late_update() {
    // After every controller's step: none of them may take this back press for its own.
    if (is_open() && capture_slot_.empty() && !back_used_ && input().back_pressed()) Close();
    // Reset each frame, so the flag covers only the frame in which update set it.
    back_used_ = false;
}

// A screen destroyed while open, without Close being called, would leave the service believing it
// is still up.
void SettingsScreen::on_destroy() {
    if (Settings* s = settings(); s && is_open()) s->set_screen_open(false);
}

SettingsScreen& build_settings_screen(Engine& engine) {
    // Its order of 40 lies below the 1000 of the save notice's canvas.
    auto& canvas = ui::canvas(engine, "SettingsCanvas", 40);
    // Whole on 21:9 too, and its bottom row clear of the banner at the bottom of the screen.
    constexpr float kTop = 12.0f;
    // The rim is a larger box behind the real one, and what shows round the edge is the border,
    // hence twice its width.
    const Vec2 kRimSize = kBoxSize + Vec2(2.0f * theme::kPanelEdgeWidth);
    canvas.get_component<Canvas>()->min_size =
        kRimSize + Vec2(20.0f, kTop + kBottomBannerClearance);
    // The component sits on the canvas, while Open and Close switch the shade beneath it. The
    // canvas stays active, so the screen keeps being updated when closed and returns early.
    auto& screen = canvas.add_component<SettingsScreen>();
    auto& shade = ui::panel(canvas, "SettingsScreen", theme::kShade);
    screen.panel = Ref<GameObject>(shade);

    Builder b{screen, {}, nullptr};
    if (auto* audio = engine.service<Audio>()) b.click = audio->clip("click");

    // Moves the box up from the centre so that the free space is split as wanted. At the minimum
    // height, centring would leave half of (kTop + clearance) on each side; shifting by half of
    // (clearance - kTop) leaves kTop above and the banner's clearance below.
    auto& rim =
        ui::image(shade, "Rim", Vec2(0.5f), Vec2(0.0f, (kBottomBannerClearance - kTop) * 0.5f),
                  kRimSize, theme::kPanelEdge);
    // The outer radius is larger by the border's width, so the border is equally thick round the
    // corners.
    rim.get_component<UiImage>()->sprite =
        b.sprites.box(kRimSize, theme::kPanelCorner + theme::kPanelEdgeWidth);
    auto& box = ui::image(rim, "Box", Vec2(0.5f), Vec2(0.0f), kBoxSize, theme::kOpaquePanel);
    box.get_component<UiImage>()->sprite = b.sprites.box(kBoxSize, theme::kPanelCorner);

    auto& title = label(box, "Title", "SETTINGS", Vec2(40.0f, -18.0f), Vec2(400.0f, 56.0f),
                        theme::kDialogTitleFont, theme::kAccent);
    text_of(title).bold = true;
    b.button(
        box, "CloseSettings", "DONE", Vec2(kBoxSize.x - 220.0f, -22.0f), Vec2(180.0f, 50.0f),
        theme::kButton, [s = &screen] { s->Close(); }, 24.0f);

    for (int i = 0; i < 4; ++i) {
        const auto page = static_cast<SettingsScreen::Page>(i);
        auto& tab = b.button(
            box, kPageNames[i], kPageTitles[i],
            Vec2(40.0f + 246.0f * static_cast<float>(i), -92.0f), Vec2(232.0f, 50.0f),
            theme::kButtonQuiet, [s = &screen, page] { s->show_page(page); }, 22.0f);
        screen.tabs[i] = Ref<GameObject>(tab);
        auto& p = ui::element(box, std::string(kPageNames[i]) + "Page", Vec2(0.0f, 1.0f),
                              Vec2(0.0f, -170.0f), Vec2(kBoxSize.x, 340.0f));
        // Hung by its top left corner, so the rows' positions count down from the page's top, 170
        // below that of the box.
        p.get_component<RectTransform>()->pivot = Vec2(0.0f, 1.0f);
        screen.pages[i] = Ref<GameObject>(p);
    }
    // The builders add their refreshers to the screen as they go, but nothing runs them yet:
    // values, hints and key caps stay empty until the first Open.
    build_sound_page(b, *screen.pages[0]);
    build_controls_page(b, *screen.pages[1]);
    build_gamepad_page(b, *screen.pages[2]);
    build_graphics_page(b, *screen.pages[3]);

    // The foot: what happened, and the way back to the defaults of the page shown.
    auto& rule = ui::image(box, "Rule", Vec2(0.5f, 0.0f), Vec2(0.0f, 80.0f),
                           Vec2(kBoxSize.x - 80.0f, theme::kPanelEdgeWidth), theme::kPanelEdge);
    rule.get_component<UiImage>()->raycast_target = false;
    // Positions still count from the top here: -640 + 68 = -572 is 68 above the bottom, 12 under
    // the rule. The text may run from 40 to 750, which leaves 30 before the button at 780.
    auto& status = label(box, "SettingsStatus", "", Vec2(40.0f, -kBoxSize.y + 68.0f),
                         Vec2(kBoxSize.x - 330.0f, 50.0f), 18.0f, theme::kMutedText);
    text_of(status).wrap = true;
    text_of(status).min_size = 11.0f;
    screen.status_label = Ref<Text>(status.get_component<Text>());
    b.button(
        box, "SettingsDefaults", "DEFAULTS", Vec2(kBoxSize.x - 260.0f, -kBoxSize.y + 68.0f),
        Vec2(220.0f, 50.0f), theme::kButtonQuiet,
        [s = &screen] {
            // A default-constructed PlayerSettings holds the defaults, so no second list of them
            // is needed.
            const PlayerSettings d;
            s->edit([&](PlayerSettings& p) {
                // Only the fields shown on the current page are reset. A setting added to a page
                // needs a line in its case here as well, or this button will leave it alone. On a
                // page already at its defaults edit finds no difference and saves nothing.
                switch (s->page()) {
                    case SettingsScreen::Page::Sound:
                        p.master_volume = d.master_volume;
                        p.effects_volume = d.effects_volume;
                        break;
                    case SettingsScreen::Page::Controls:
                        // Keys belong to this page and pad bindings to the next, so resetting one
                        // leaves the other as the player set it.
                        p.bindings.keys = d.bindings.keys;
                        p.invert_pitch = d.invert_pitch;
                        break;
                    case SettingsScreen::Page::Gamepad:
                        p.bindings.pad = d.bindings.pad;
                        p.bindings.pad_axes = d.bindings.pad_axes;
                        p.stick_sensitivity = d.stick_sensitivity;
                        p.dead_zone = d.dead_zone;
                        break;
                    case SettingsScreen::Page::Graphics:
                        p.quality = d.quality;
                        p.window_width = d.window_width;
                        p.window_height = d.window_height;
                        p.fullscreen = d.fullscreen;
                        p.vsync = d.vsync;
                        p.hud_scale = d.hud_scale;
                        p.ghost = d.ghost;
                        break;
                }
            });
        },
        22.0f);

    // Starts closed; Open switches the shade on and tells the service.
    shade.set_active(false);
    return screen;
}

}  // namespace ondrivel
