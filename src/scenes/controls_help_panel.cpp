#include "scenes/controls_help_panel.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frontend/menu_icons.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "scenes/settings_screen.h"

namespace ondrivel {

namespace {

const Vec4 kShade{0.0f, 0.0f, 0.0f, 0.7f};
const Vec4 kPanel{0.05f, 0.08f, 0.14f, 1.0f};  // opaque: the briefing banner is under it
const Vec4 kGold{1.0f, 0.8f, 0.2f, 1.0f};
const Vec4 kCaption{0.7f, 0.78f, 0.9f, 1.0f};
const Vec4 kKeyRim{0.62f, 0.66f, 0.72f, 1.0f};
const Vec4 kKeyFace{0.95f, 0.96f, 0.98f, 1.0f};
const Vec4 kKeyText{0.08f, 0.1f, 0.15f, 1.0f};
const Vec4 kPadDark{0.24f, 0.27f, 0.33f, 1.0f};
const Vec4 kPadGreen{0.2f, 0.66f, 0.3f, 1.0f};
const Vec4 kPadRed{0.82f, 0.24f, 0.22f, 1.0f};
const Vec4 kPadBlue{0.2f, 0.45f, 0.9f, 1.0f};

constexpr float kCapHeight = 34.0f;
constexpr float kCapFont = 18.0f;
constexpr float kCapGap = 8.0f;
constexpr float kSpriteScale =
    2.0f;  // sprites drawn at twice the canvas size stay sharp on big screens

enum class Glyph { Key, PadButton, PadControl };

struct Cap {
    const char* text;
    Glyph glyph = Glyph::Key;
    Vec4 colour = kPadDark;
};

// The key slot a key cap shows ("↑" is the slot "Up"); the text itself for the others.
std::string slot_of(const std::string& text) {
    if (text == "\u2191") return "Up";
    if (text == "\u2193") return "Down";
    if (text == "\u2190") return "Left";
    if (text == "\u2192") return "Right";
    if (text == "Esc") return "Escape";
    return text;
}

// A key cap as drawn, to be told the player's key when the help opens.
struct DrawnKey {
    Ref<GameObject> rim, face;
    Ref<Text> text;
    std::string slot;
};

// The bindings as the flight controls read them (ui/touch_stick, ui/throttle_lever,
// ui/brake_button) and as the controller reads its own keys.
struct Row {
    const char* action;
    std::vector<Cap> keys;
    std::vector<Cap> pad;
};

const std::vector<Row>& rows() {
    static const std::vector<Row> kRows = {
        {"Nose down (dive)", {{"W"}, {"\u2191"}}, {{"L stick \u2191", Glyph::PadControl}}},
        {"Nose up (climb)", {{"S"}, {"\u2193"}}, {{"L stick \u2193", Glyph::PadControl}}},
        {"Bank and turn left", {{"A"}, {"\u2190"}}, {{"L stick \u2190", Glyph::PadControl}}},
        {"Bank and turn right", {{"D"}, {"\u2192"}}, {{"L stick \u2192", Glyph::PadControl}}},
        {"Throttle lever up",
         {{"R"}},
         {{"RT", Glyph::PadControl}, {"R stick \u2191", Glyph::PadControl}}},
        {"Throttle lever down",
         {{"F"}},
         {{"LT", Glyph::PadControl}, {"R stick \u2193", Glyph::PadControl}}},
        {"Brake (on a runway)",
         {{"Space"}},
         {{"A", Glyph::PadButton, kPadGreen}, {"X", Glyph::PadButton, kPadBlue}}},
        {"Pause", {{"P"}}, {{"Start", Glyph::PadControl}}},
        {"Back, or quit", {{"Esc"}}, {{"B", Glyph::PadButton, kPadRed}}},
        {"This help", {{"F1"}}, {}},
        {"Full screen", {{"F11"}}, {}},
    };
    return kRows;
}

int codepoints(const std::string& s) {
    return static_cast<int>(
        std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

float cap_width(const Cap& c) {
    if (c.glyph == Glyph::PadButton) return kCapHeight;
    return std::max(kCapHeight, 20.0f + 10.5f * static_cast<float>(codepoints(c.text)));
}

// One rounded-box sprite per shown size and corner, shared by the caps drawn alike.
class Sprites : public icons::RoundedBoxes {
  public:
    Sprites() : RoundedBoxes(kSpriteScale) {}
    ImagePtr disc() {
        if (!disc_) disc_ = icons::disc(static_cast<int>(kCapHeight * kSpriteScale));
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

// Draws the cap with its left edge at x, centred on the parent's row; returns its width. Key
// caps are added to `keys`.
float draw_cap(GameObject& row, float x, const Cap& c, Sprites& sprites,
               std::vector<DrawnKey>* keys = nullptr) {
    const float w = cap_width(c);
    const Vec2 size(w, kCapHeight);
    const Vec2 anchor(0.0f, 0.5f);
    const Vec2 pos(x, 0.0f);
    Vec4 text_colour(1.0f);
    GameObject* face = nullptr;
    switch (c.glyph) {
        case Glyph::Key: {
            // A rim with a lighter top face, thicker at the bottom, reads as a key.
            auto& rim = picture(row, std::string("Key ") + c.text, anchor, pos, size, kKeyRim,
                                sprites.box(size, 7.0f));
            const Vec2 top(w - 4.0f, kCapHeight - 7.0f);
            face = &picture(rim, "Face", Vec2(0.5f, 1.0f), Vec2(0.0f, -2.0f), top, kKeyFace,
                            sprites.box(top, 5.0f));
            text_colour = kKeyText;
            break;
        }
        case Glyph::PadButton:
            face = &picture(row, std::string("Pad ") + c.text, anchor, pos, size, c.colour,
                            sprites.disc());
            break;
        case Glyph::PadControl:
            face = &picture(row, std::string("Pad ") + c.text, anchor, pos, size, c.colour,
                            sprites.box(size, kCapHeight * 0.5f));
            break;
    }
    auto& label =
        ui::label(*face, "Text", c.text, Vec2(0.5f), Vec2(0.0f),
                  face->get_component<RectTransform>()->size_delta, kCapFont, text_colour);
    auto* t = label.get_component<Text>();
    t->bold = true;
    t->wrap = false;
    if (keys && c.glyph == Glyph::Key)
        keys->push_back({Ref<GameObject>(*face->parent()), Ref<GameObject>(*face), Ref<Text>(t),
                         slot_of(c.text)});
    return w;
}

float draw_caps(GameObject& row, float x, const std::vector<Cap>& caps, Sprites& sprites,
                std::vector<DrawnKey>* keys = nullptr) {
    for (const Cap& c : caps) x += draw_cap(row, x, c, sprites, keys) + kCapGap;
    return x;
}

const char* const kNotesTail =
    " The throttle lever sets how fast the power changes: above its middle the power rises, "
    "below it falls, at the middle it holds. On a touch screen: drag the stick (bottom left), "
    "slide the lever (bottom right).";

// The pitch keys in words, as the player set them: which dive, which climb.
std::string pitch_note(const PlayerSettings& p) {
    const std::string down = key_caption(bound_key(p, "W")) + " and " +
                             key_caption(bound_key(p, "Up")),
                      up = key_caption(bound_key(p, "S")) + " and " +
                           key_caption(bound_key(p, "Down"));
    if (p.invert_pitch)
        return down + " pull the nose UP, " + up +
               " push it DOWN (pitch inverted in the settings).";
    return down + " push the nose DOWN, " + up + " pull it UP, as a control column does.";
}

// Shows the keys where the player put them each time the help opens.
class PlayersKeys : public Behaviour<PlayersKeys> {
  public:
    std::vector<std::vector<DrawnKey>> rows;  // each row's key caps, left to right
    std::vector<float> row_x;
    Ref<Text> notes;

    void on_enable() override {
        const Settings* settings = engine().service<Settings>();
        if (!settings) return;
        if (Text* n = notes.get()) n->text = pitch_note(settings->current()) + kNotesTail;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            float x = row_x[r];
            for (DrawnKey& k : rows[r]) {
                GameObject* rim = k.rim.get();
                GameObject* face = k.face.get();
                Text* t = k.text.get();
                if (!rim || !face || !t) continue;
                t->text = key_caption(bound_key(settings->current(), k.slot));
                const Cap cap{t->text.c_str()};
                const float w = cap_width(cap);
                auto* rt = rim->get_component<RectTransform>();
                rt->size_delta.x = w;
                rt->set_anchored_position(Vec2(x, 0.0f));
                face->get_component<RectTransform>()->size_delta.x = w - 4.0f;
                t->game_object().get_component<RectTransform>()->size_delta.x = w - 4.0f;
                rim->get_component<UiImage>()->sprite = own_sprites.box(Vec2(w, kCapHeight), 7.0f);
                face->get_component<UiImage>()->sprite =
                    own_sprites.box(Vec2(w - 4.0f, kCapHeight - 7.0f), 5.0f);
                x += w + kCapGap;
            }
        }
    }

  private:
    Sprites own_sprites;
};

}  // namespace

GameObject& build_controls_help(GameObject& canvas, GameManager& gm) {
    auto& shade = ui::panel(canvas, "ControlsHelp", kShade);
    auto& button = shade.add_component<Button>();
    Ref<GameManager> ref(gm);
    button.on_click = [ref] {
        if (GameManager* g = ref.get()) g->HideControlsHelp();
    };
    // One big button: no hover or press tint over the whole screen.
    button.highlighted_colour = button.pressed_colour = button.normal_colour;

    const Vec2 box_size(1100.0f, 660.0f);
    auto& box = picture(shade, "Box", Vec2(0.5f), Vec2(0.0f), box_size, kPanel, nullptr);
    auto& title = ui::label(box, "Title", "CONTROLS", Vec2(0.5f, 1.0f), Vec2(0.0f, -18.0f),
                            Vec2(box_size.x, 56.0f), 38.0f, kGold);
    title.get_component<Text>()->bold = true;

    constexpr float kActionX = 60.0f, kKeysX = 420.0f, kPadX = 680.0f;
    constexpr float kFirstRow = -110.0f, kRowStep = 36.0f;
    auto caption = [&](const char* name, const char* text, float x) {
        auto& c = ui::label(box, name, text, Vec2(0.0f, 1.0f), Vec2(x, kFirstRow + 30.0f),
                            Vec2(300.0f, 30.0f), 18.0f, kCaption);
        auto* t = c.get_component<Text>();
        t->bold = true;
        t->alignment = TextAnchor::MiddleLeft;
    };
    caption("KeyboardCaption", "KEYBOARD", kKeysX);
    caption("GamepadCaption", "GAMEPAD", kPadX);

    Sprites sprites;
    auto& keys = shade.add_component<PlayersKeys>();
    float y = kFirstRow;
    for (const Row& r : rows()) {
        auto& row =
            ui::element(box, r.action, Vec2(0.0f, 1.0f), Vec2(0.0f, y), Vec2(box_size.x, kRowStep));
        auto& action = ui::label(row, "Action", r.action, Vec2(0.0f, 0.5f), Vec2(kActionX, 0.0f),
                                 Vec2(340.0f, kRowStep), 22.0f);
        action.get_component<Text>()->alignment = TextAnchor::MiddleLeft;
        keys.rows.emplace_back();
        keys.row_x.push_back(kKeysX);
        draw_caps(row, kKeysX, r.keys, sprites, &keys.rows.back());
        draw_caps(row, kPadX, r.pad, sprites);
        y -= kRowStep;
    }

    auto& notes =
        ui::label(box, "Notes", pitch_note(PlayerSettings{}) + kNotesTail, Vec2(0.5f, 1.0f),
                  Vec2(0.0f, y - 14.0f), Vec2(box_size.x - 120.0f, 80.0f), 20.0f,
                  Vec4(0.92f, 0.94f, 1.0f, 1.0f));
    notes.get_component<Text>()->alignment = TextAnchor::UpperLeft;
    keys.notes = Ref<Text>(notes.get_component<Text>());
    ui::label(box, "Close", "Click anywhere, or press Esc or F1, to go on", Vec2(0.5f, 0.0f),
              Vec2(0.0f, 18.0f), Vec2(box_size.x, 32.0f), 22.0f, kGold);

    shade.set_active(false);
    gm.ControlsHelp = shade;
    return shade;
}

}  // namespace ondrivel
