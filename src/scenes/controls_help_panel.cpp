#include "scenes/controls_help_panel.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "frontend/menu_icons.h"
#include "platform/ad_network.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "scenes/settings_screen.h"
#include "ui/theme.h"

namespace ondrivel {

namespace {

// A gamepad as printed: its controls dark, the face buttons in their colours.
constexpr Vec4 kPadDark{0.24f, 0.27f, 0.33f, 1.0f};
constexpr Vec4 kPadGreen{0.2f, 0.66f, 0.3f, 1.0f};
constexpr Vec4 kPadRed{0.82f, 0.24f, 0.22f, 1.0f};
constexpr Vec4 kPadBlue{0.2f, 0.45f, 0.9f, 1.0f};
constexpr Vec4 kPadYellow{0.85f, 0.66f, 0.1f, 1.0f};

constexpr float kCapHeight = 30.0f;
constexpr float kCapFont = 17.0f;
constexpr float kCapGap = 8.0f;
// With 13 rows the box is nearly full: the rows start 110 below its top and take 13 * 34 = 442,
// the notes run from 566 to 650, and the closing line starts at 660. One more row would push the
// notes into that line unless the box grows too.
constexpr Vec2 kBoxSize{1100.0f, 710.0f};
constexpr float kRowStep = 34.0f;

// The glyph decides the cap's size as well as its look: a PadButton is a fixed disc, while Key and
// PadControl widen with their text.
enum class Glyph { Key, PadButton, PadControl };

struct Cap {
    std::string text;
    Glyph glyph = Glyph::Key;
    // Used for gamepad caps; draw_key has rim and face colours of its own.
    Vec4 colour = kPadDark;
};

// A cap as drawn, to be told the player's binding when the help opens.
struct DrawnCap {
    Ref<GameObject> rim, face;  // a pad cap is its face alone
    Ref<Text> text;
    Action action = Action::Count;  // key caps: the action's key shown
    std::size_t place = 0;          // which of its keys
};

// What a row's gamepad column shows, from the player's sticks, triggers and buttons.
enum class PadPart {
    None,
    StickUp,
    StickDown,
    StickLeft,
    StickRight,
    ThrottleUp,
    ThrottleDown,
    Brake,
    Pause,
    Back
};

// The actions as the pilot input (aircraft/pilot_input) and the controllers read them, and the
// window's own keys.
struct Row {
    const char* label;
    Action action;
    std::size_t keys;  // how many of its keys show
    PadPart pad = PadPart::None;
};

const std::vector<Row>& rows() {
    static const std::vector<Row> kRows = {
        {"Nose down (dive)", Action::NoseDown, 2, PadPart::StickUp},
        {"Nose up (climb)", Action::NoseUp, 2, PadPart::StickDown},
        {"Bank and turn left", Action::BankLeft, 2, PadPart::StickLeft},
        {"Bank and turn right", Action::BankRight, 2, PadPart::StickRight},
        {"More power (hold)", Action::ThrottleUp, 1, PadPart::ThrottleUp},
        {"Less power (hold)", Action::ThrottleDown, 1, PadPart::ThrottleDown},
        {"Brake", Action::Brake, 1, PadPart::Brake},
        {"Pause", Action::Pause, 1, PadPart::Pause},
        {"Back, or quit", Action::Back, 1, PadPart::Back},
        {"This help", Action::Help, 1},
        {"Full screen", Action::FullScreen, 1},
        {"Screenshot", Action::Screenshot, 1},
        {"Frame rate", Action::FrameRate, 1},
    };
    return kRows;
}

// The key shown at `place` of an action's row.
Key shown_key(const Bindings& b, Action a, std::size_t place) {
    const std::vector<Key> keys = keys_for(b, a);
    return place < keys.size() ? keys[place] : Key::None;
}

// The most caps a row's gamepad column shows.
constexpr std::size_t kPadCaps = 2;

std::string stick_name(PadSource source) {
    return source == PadSource::RightStick || source == PadSource::RightStickY ? "R stick "
                                                                               : "L stick ";
}

std::string trigger_name(PadSource source) {
    return source == PadSource::RightTrigger ? "RT" : "LT";
}

// A pad button as the pad prints it: the face buttons as coloured discs.
Cap button_cap(PadButton button) {
    if (button == PadButton::A) return {"A", Glyph::PadButton, kPadGreen};
    if (button == PadButton::B) return {"B", Glyph::PadButton, kPadRed};
    if (button == PadButton::X) return {"X", Glyph::PadButton, kPadBlue};
    if (button == PadButton::Y) return {"Y", Glyph::PadButton, kPadYellow};
    return {pad_caption(button), Glyph::PadControl};
}

std::vector<Cap> pad_caps(const PlayerSettings& p, PadPart part) {
    const Bindings& b = p.bindings;
    const std::string steer = stick_name(b.source(PadAnalogue::Steer));
    auto control = [](std::string text) { return Cap{std::move(text), Glyph::PadControl}; };
    // The throttle's trigger, then its stick, each only while the player has one.
    auto throttle = [&](PadAnalogue trigger_control, const char* arrow) {
        std::vector<Cap> caps;
        const PadSource trigger = b.source(trigger_control),
                        stick = b.source(PadAnalogue::Throttle);
        if (trigger != PadSource::None) caps.push_back(control(trigger_name(trigger)));
        if (stick != PadSource::None) caps.push_back(control(stick_name(stick) + arrow));
        return caps;
    };
    switch (part) {
        case PadPart::None:
            return {};
        case PadPart::StickUp:
            return {control(steer + "\u2191")};
        case PadPart::StickDown:
            return {control(steer + "\u2193")};
        case PadPart::StickLeft:
            return {control(steer + "\u2190")};
        case PadPart::StickRight:
            return {control(steer + "\u2192")};
        case PadPart::ThrottleUp:
            return throttle(PadAnalogue::ThrottleUp, "\u2191");
        case PadPart::ThrottleDown:
            return throttle(PadAnalogue::ThrottleDown, "\u2193");
        case PadPart::Brake:
            return {button_cap(b.button(PadControl::BrakeSelect)),
                    button_cap(b.button(PadControl::Brake))};
        case PadPart::Pause:
            return {button_cap(b.button(PadControl::Pause))};
        case PadPart::Back:
            return {button_cap(b.button(PadControl::Back))};
    }
    return {};
}

// Counts characters rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx). An arrow
// takes three bytes but counts once, so "L stick " with its arrow is 9, not 11.
int codepoints(const std::string& s) {
    return static_cast<int>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// Estimates the width as 10 units a character plus 20 of padding, and never less than the height.
// One character gives 30, "RT" gives 40, and a stick with its arrow, 9 characters, gives 110.
// Drawing, spacing and relabelling all size caps from here, so they agree.
float cap_width(const Cap& c) {
    if (c.glyph == Glyph::PadButton) return kCapHeight;
    return std::max(kCapHeight, 20.0f + 10.0f * static_cast<float>(codepoints(c.text)));
}

// One rounded-box sprite per shown size and corner, shared by the caps drawn alike.
class Sprites : public icons::RoundedBoxes {
  public:
    Sprites() : RoundedBoxes(theme::kSpriteScale) {}
    ImagePtr disc() {
        if (!disc_) disc_ = icons::disc(static_cast<int>(kCapHeight * theme::kSpriteScale));
        return disc_;
    }

  private:
    ImagePtr disc_;
};

GameObject& picture(GameObject& parent, const std::string& name, Vec2 anchor, Vec2 pos, Vec2 size,
                    Vec4 colour, ImagePtr sprite) {
    auto& o = ui::image(parent, name, anchor, pos, size, colour);
    auto* img = o.get_component<UiImage>();
    img->sprite = std::move(sprite);
    img->raycast_target = false;  // the whole overlay is one button
    return o;
}

// The label copies the face's present size, so code that resizes the face later must resize the
// label too, as show does.
Text& cap_label(GameObject& face, const std::string& text, Vec4 colour) {
    auto& label = ui::label(face, "Text", text, Vec2(0.5f), Vec2(0.0f),
                            face.get_component<RectTransform>()->size_delta, kCapFont, colour);
    auto* t = label.get_component<Text>();
    t->bold = true;
    t->wrap = false;
    return *t;
}

// A key cap for the key at `place` of `action` with its left edge at x, centred on the row. A
// rim with a lighter top face, thicker at the bottom, reads as a key.
DrawnCap draw_key(GameObject& row, float x, Action action, std::size_t place, Sprites& sprites) {
    const std::string text = key_caption(shown_key(default_bindings(), action, place));
    const float w = cap_width(Cap{text});
    const Vec2 size(w, kCapHeight);
    auto& rim = picture(row, "Key " + text, Vec2(0.0f, 0.5f), Vec2(x, 0.0f), size,
                        theme::kKeyCapRim, sprites.box(size, 7.0f));
    const Vec2 top(w - 4.0f, kCapHeight - 7.0f);
    auto& face = picture(rim, "Face", Vec2(0.5f, 1.0f), Vec2(0.0f, -2.0f), top, theme::kKeyCapFace,
                         sprites.box(top, 5.0f));
    Text& t = cap_label(face, text, theme::kDarkText);
    return {Ref<GameObject>(rim), Ref<GameObject>(face), Ref<Text>(t), action, place};
}

// A gamepad cap, "Pad 1", "Pad 2"...: what it shows is set when the help opens.
DrawnCap draw_pad_slot(GameObject& row, std::size_t i) {
    auto& face = picture(row, "Pad " + std::to_string(i + 1), Vec2(0.0f, 0.5f), Vec2(0.0f),
                         Vec2(kCapHeight), kPadDark, nullptr);
    Text& t = cap_label(face, "", theme::kText);
    face.set_active(false);
    return {{}, Ref<GameObject>(face), Ref<Text>(t)};
}

const char* const kNotesTail =
    " A centred stick flies level and the power makes it climb; the power stays where the power "
    "keys leave it. On a touch screen: drag the stick (bottom left), slide the lever (bottom "
    "right).";

// The pitch keys in words, as the player set them: which dive, which climb.
std::string pitch_note(const PlayerSettings& p) {
    const Bindings& b = p.bindings;
    const std::string down = key_caption(b.key(Action::NoseDown, 0)) + " and " +
                             key_caption(b.key(Action::NoseDown, 1)),
                      up = key_caption(b.key(Action::NoseUp, 0)) + " and " +
                           key_caption(b.key(Action::NoseUp, 1));
    if (p.invert_pitch)
        return down + " pull the nose UP, " + up +
               " push it DOWN (pitch inverted in the settings).";
    return down + " push the nose DOWN, " + up + " pull it UP, as a control column does.";
}

// Shows the keys, buttons, sticks and triggers where the player put them: when the help opens,
// and again whenever they change while it is open.
class PlayersBindings : public Behaviour<PlayersBindings> {
  public:
    PlayersBindings() : Behaviour(kUpdate) {}
    std::vector<std::vector<DrawnCap>> keys;  // each row's key caps, left to right
    std::vector<std::vector<DrawnCap>> pads;  // each row's gamepad caps
    float keys_x = 0.0f, pad_x = 0.0f;
    Ref<Text> notes;

    void on_enable() override { show(current()); }
    void update() override {
        const PlayerSettings now = current();
        if (now != shown_) show(now);
    }

  private:
    PlayerSettings current() const {
        const Settings* settings = engine().service<Settings>();
        // Without a Settings service the default settings stand in, so the caps still get
        // captions.
        return settings ? settings->current() : PlayerSettings{};
    }

    void show(const PlayerSettings& p) {
        shown_ = p;
        if (Text* n = notes.get()) n->text = pitch_note(p) + kNotesTail;
        for (std::size_t r = 0; r < keys.size(); ++r) {
            float x = keys_x;
            for (DrawnCap& k : keys[r]) {
                GameObject* rim = k.rim.get();
                GameObject* face = k.face.get();
                Text* t = k.text.get();
                if (!rim || !face || !t) continue;
                t->text = key_caption(shown_key(p.bindings, k.action, k.place));
                const float w = cap_width(Cap{t->text});
                auto* rt = rim->get_component<RectTransform>();
                rt->size_delta.x = w;
                rt->set_anchored_position(Vec2(x, 0.0f));
                face->get_component<RectTransform>()->size_delta.x = w - 4.0f;
                t->game_object().get_component<RectTransform>()->size_delta.x = w - 4.0f;
                rim->get_component<UiImage>()->sprite = sprites_.box(Vec2(w, kCapHeight), 7.0f);
                face->get_component<UiImage>()->sprite =
                    sprites_.box(Vec2(w - 4.0f, kCapHeight - 7.0f), 5.0f);
                x += w + kCapGap;
            }
        }
        for (std::size_t r = 0; r < pads.size() && r < rows().size(); ++r) {
            const std::vector<Cap> caps = pad_caps(p, rows()[r].pad);
            float x = pad_x;
            for (std::size_t i = 0; i < pads[r].size(); ++i) {
                GameObject* face = pads[r][i].face.get();
                Text* t = pads[r][i].text.get();
                if (!face || !t) continue;
                face->set_active(i < caps.size());
                if (i >= caps.size()) continue;
                const Cap& c = caps[i];
                const float w = cap_width(c);
                auto* rt = face->get_component<RectTransform>();
                rt->size_delta = Vec2(w, kCapHeight);
                rt->set_anchored_position(Vec2(x, 0.0f));
                auto* img = face->get_component<UiImage>();
                img->colour = c.colour;
                img->sprite = c.glyph == Glyph::PadButton
                                  ? sprites_.disc()
                                  : sprites_.box(Vec2(w, kCapHeight), kCapHeight * 0.5f);
                t->text = c.text;
                t->game_object().get_component<RectTransform>()->size_delta = Vec2(w, kCapHeight);
                x += w + kCapGap;
            }
        }
    }

    PlayerSettings shown_;
    Sprites sprites_;
};

}  // namespace

GameObject& build_controls_help(Engine& engine, GameManager& gm) {
    // A canvas of its own, above the scene's panels, that keeps the whole box on any window and
    // its closing line clear of the banner at the bottom.
    constexpr float kTop = 10.0f;
    auto& canvas = ui::canvas(engine, "ControlsHelpCanvas", 1);
    canvas.get_component<Canvas>()->min_size =
        kBoxSize + Vec2(40.0f, kTop + kBottomBannerClearance);
    auto& shade = ui::panel(canvas, "ControlsHelp", theme::kShade);
    auto& button = shade.add_component<Button>();
    Ref<GameManager> ref(gm);
    button.on_click = [ref] {
        if (GameManager* g = ref.get()) g->HideControlsHelp();
    };
    // One big button: no hover or press tint over the whole screen.
    button.highlighted_colour = button.pressed_colour = button.normal_colour;

    auto& box =
        picture(shade, "Box", Vec2(0.5f), Vec2(0.0f, (kBottomBannerClearance - kTop) * 0.5f),
                kBoxSize, theme::kOpaquePanel, nullptr);
    auto& title = ui::label(box, "Title", "CONTROLS", Vec2(0.5f, 1.0f), Vec2(0.0f, -18.0f),
                            Vec2(kBoxSize.x, 56.0f), theme::kDialogTitleFont, theme::kAccent);
    title.get_component<Text>()->bold = true;

    constexpr float kActionX = 60.0f, kKeysX = 420.0f, kPadX = 680.0f;
    constexpr float kFirstRow = -110.0f;
    auto caption = [&](const char* name, const char* text, float x) {
        auto& c = ui::label(box, name, text, Vec2(0.0f, 1.0f), Vec2(x, kFirstRow + 30.0f),
                            Vec2(300.0f, 30.0f), 18.0f, theme::kMutedText);
        auto* t = c.get_component<Text>();
        t->bold = true;
        t->alignment = TextAnchor::MiddleLeft;
    };
    caption("KeyboardCaption", "KEYBOARD", kKeysX);
    caption("GamepadCaption", "GAMEPAD", kPadX);

    Sprites sprites;
    auto& bindings = shade.add_component<PlayersBindings>();
    bindings.keys_x = kKeysX;
    bindings.pad_x = kPadX;
    float y = kFirstRow;
    for (const Row& r : rows()) {
        auto& row =
            ui::element(box, r.label, Vec2(0.0f, 1.0f), Vec2(0.0f, y), Vec2(kBoxSize.x, kRowStep));
        auto& action = ui::label(row, "Action", r.label, Vec2(0.0f, 0.5f), Vec2(kActionX, 0.0f),
                                 Vec2(340.0f, kRowStep), 21.0f);
        action.get_component<Text>()->alignment = TextAnchor::MiddleLeft;
        auto& keys = bindings.keys.emplace_back();
        float x = kKeysX;
        for (std::size_t i = 0; i < r.keys; ++i) {
            keys.push_back(draw_key(row, x, r.action, i, sprites));
            x += cap_width(Cap{key_caption(shown_key(default_bindings(), r.action, i))}) + kCapGap;
        }
        auto& pads = bindings.pads.emplace_back();
        if (r.pad != PadPart::None)
            for (std::size_t i = 0; i < kPadCaps; ++i) pads.push_back(draw_pad_slot(row, i));
        y -= kRowStep;
    }

    auto& notes =
        ui::label(box, "Notes", pitch_note(PlayerSettings{}) + kNotesTail, Vec2(0.5f, 1.0f),
                  Vec2(0.0f, y - 14.0f), Vec2(kBoxSize.x - 120.0f, 84.0f), 20.0f, theme::kBodyText);
    notes.get_component<Text>()->alignment = TextAnchor::UpperLeft;
    bindings.notes = Ref<Text>(notes.get_component<Text>());
    ui::label(box, "Close", "Click anywhere, or press Esc or F1, to go on", Vec2(0.5f, 0.0f),
              Vec2(0.0f, 18.0f), Vec2(kBoxSize.x, 32.0f), 22.0f, theme::kAccent);

    shade.set_active(false);
    gm.ControlsHelp = shade;
    return shade;
}

}  // namespace ondrivel
