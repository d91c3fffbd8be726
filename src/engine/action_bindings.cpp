// The binding tables: their defaults, what each key and pad button does under them, and the
// moves that keep one job to a key, a button, a stick or a trigger.
#include <algorithm>
#include <iterator>

#include "platform/actions.h"

namespace ondrivel {

namespace {

constexpr std::size_t index(Action a) {
    return static_cast<std::size_t>(a);
}

// What a pad control does.
ActionSet pad_control_actions(PadControl c) {
    // BrakeSelect carries two actions at once, so one button serves both flight and menus. The
    // others carry one.
    switch (c) {
        case PadControl::BrakeSelect:
            return action_bit(Action::Brake) | action_bit(Action::Select);
        case PadControl::Brake:
            return action_bit(Action::Brake);
        case PadControl::Back:
            return action_bit(Action::Back);
        case PadControl::Pause:
            return action_bit(Action::Pause);
        case PadControl::MenuUp:
            return action_bit(Action::MenuUp);
        case PadControl::MenuDown:
            return action_bit(Action::MenuDown);
        case PadControl::MenuLeft:
            return action_bit(Action::MenuLeft);
        case PadControl::MenuRight:
            return action_bit(Action::MenuRight);
        case PadControl::Count:
            break;
    }
    // Count, or a value outside the enum, does nothing: an empty set adds no bits to a button.
    return 0;
}

// The menus move on the flight's second keys.
struct MenuKey {
    Action flight, menu;
};
// Each pair puts a menu move on the key in the flight action's second place. With the defaults, Up
// is NoseDown and MenuUp, while W is NoseDown alone. Rebinding the second key moves the menu with
// it.
constexpr MenuKey kMenuKeys[] = {{Action::NoseDown, Action::MenuUp},
                                 {Action::NoseUp, Action::MenuDown},
                                 {Action::BankLeft, Action::MenuLeft},
                                 {Action::BankRight, Action::MenuRight}};

// Keys that are not the player's to move: each does its job while no action of the player's
// is on it.
struct FixedKey {
    Key key;
    Action action;
};
constexpr FixedKey kFixedKeys[] = {{Key::F3, Action::FrameRate},
                                   {Key::KeypadEnter, Action::Select},
                                   {Key::G, Action::ReloadBanners}};

// A stick or trigger, whichever of its sources names it.
enum class Device { None, LeftStick, RightStick, LeftTrigger, RightTrigger };

// Two sources with the same device cannot serve two controls, even when one names only the stick's
// Y axis: LeftStick and LeftStickY clash.
Device device(PadSource s) {
    switch (s) {
        case PadSource::LeftStick:
        case PadSource::LeftStickY:
            return Device::LeftStick;
        case PadSource::RightStick:
        case PadSource::RightStickY:
            return Device::RightStick;
        case PadSource::LeftTrigger:
            return Device::LeftTrigger;
        case PadSource::RightTrigger:
            return Device::RightTrigger;
        case PadSource::None:
            break;
    }
    return Device::None;
}

}  // namespace

// Actions not set here, such as the menu moves and FrameRate, get their keys from kMenuKeys and
// kFixedKeys in action_tables.
Bindings default_bindings() {
    Bindings b;
    auto keys = [&](Action a, Key first, Key second = Key::None) {
        b.keys[index(a)] = {first, second};
    };
    keys(Action::NoseDown, Key::W, Key::Up);
    keys(Action::NoseUp, Key::S, Key::Down);
    keys(Action::BankLeft, Key::A, Key::Left);
    keys(Action::BankRight, Key::D, Key::Right);
    keys(Action::ThrottleUp, Key::R);
    keys(Action::ThrottleDown, Key::F);
    keys(Action::Brake, Key::Space);
    keys(Action::Pause, Key::P);
    keys(Action::Select, Key::Return);
    keys(Action::Back, Key::Escape);
    keys(Action::Help, Key::F1);
    keys(Action::FullScreen, Key::F11);
    keys(Action::Screenshot, Key::F12);
    // Indexed by PadControl value, so the buttons must stand in the enum's order.
    b.pad = {PadButton::A,      PadButton::X,        PadButton::B,        PadButton::Start,
             PadButton::DpadUp, PadButton::DpadDown, PadButton::DpadLeft, PadButton::DpadRight};
    // The first source each control offers is its default, so reordering a row in pad_sources also
    // changes the defaults.
    for (std::size_t i = 0; i < kPadAnalogueCount; ++i)
        b.pad_axes[i] = pad_sources(static_cast<PadAnalogue>(i)).front();
    return b;
}

// Builds the lookup from key or button to actions. Bits are or-ed in, so a key or button named in
// several places does all of those jobs. The order of the passes matters: fixed keys come after
// the player's and the menu's, because they only take a key that is still empty.
void action_tables(const Bindings& b, KeyActions& keys, PadButtonActions& pad) {
    keys.fill(0);
    pad.fill(0);
    for (std::size_t a = 0; a < kActionCount; ++a)
        for (Key k : b.keys[a])
            if (k != Key::None) keys[static_cast<std::size_t>(k)] |= action_bit(Action(a));
    for (const MenuKey& m : kMenuKeys)
        if (const Key k = b.key(m.flight, 1); k != Key::None)
            keys[static_cast<std::size_t>(k)] |= action_bit(m.menu);
    // If the player puts Brake on G, G brakes and no longer reloads the banners.
    for (const FixedKey& f : kFixedKeys)
        if (ActionSet& on = keys[static_cast<std::size_t>(f.key)]; on == 0)
            on = action_bit(f.action);
    for (std::size_t c = 0; c < kPadControlCount; ++c)
        pad[static_cast<std::size_t>(b.pad[c])] |= pad_control_actions(PadControl(c));
}

// Lists the player's own keys first, in place order, then whatever else the tables give the
// action, in Key order. Select by default yields Return, then KeypadEnter. MenuUp has no key of
// its own in the defaults and is found only through the tables.
std::vector<Key> keys_for(const Bindings& b, Action a) {
    std::vector<Key> out;
    for (Key k : b.keys[index(a)])
        if (k != Key::None && std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    KeyActions keys;
    PadButtonActions pad;
    action_tables(b, keys, pad);
    for (std::size_t k = 0; k < keys.size(); ++k)
        if ((keys[k] & action_bit(a)) && std::find(out.begin(), out.end(), Key(k)) == out.end())
            out.push_back(Key(k));
    return out;
}

// A key already in use is swapped, not refused: putting Brake's first place on W gives NoseDown
// Space in return. If the place was empty, the other action's place becomes empty. `place` must be
// a valid index into the action's places.
void bind_key(Bindings& b, Action a, std::size_t place, Key key) {
    Key& mine = b.keys[index(a)][place];
    const Key old = mine;
    if (old == key) return;
    for (auto& places : b.keys)
        for (Key& k : places)
            if (&k != &mine && k == key) k = old;
    mine = key;
}

// F3 counts whatever it is bound to; the other three actions count by the keys they have now.
bool global_key(const Bindings& b, Key key) {
    if (key == Key::F3) return true;
    for (Action a : {Action::Help, Action::FullScreen, Action::Screenshot})
        for (Key k : b.keys[index(a)])
            if (k != Key::None && k == key) return true;
    return false;
}

// The same swap as bind_key. From the defaults, giving Back the A button leaves BrakeSelect on B.
void bind_pad_button(Bindings& b, PadControl c, PadButton button) {
    PadButton& mine = b.pad[static_cast<std::size_t>(c)];
    const PadButton old = mine;
    if (old == button) return;
    for (PadButton& other : b.pad)
        if (&other != &mine && other == button) other = old;
    mine = button;
}

// One row per PadAnalogue value, in the enum's order. A row without None, the steering's, can
// never be switched off. The table is static, so the returned reference stays valid.
const std::vector<PadSource>& pad_sources(PadAnalogue a) {
    static const std::vector<PadSource> kSources[kPadAnalogueCount] = {
        {PadSource::LeftStick, PadSource::RightStick},
        {PadSource::RightStickY, PadSource::LeftStickY, PadSource::None},
        {PadSource::RightTrigger, PadSource::LeftTrigger, PadSource::None},
        {PadSource::LeftTrigger, PadSource::RightTrigger, PadSource::None},
    };
    return kSources[static_cast<std::size_t>(a)];
}

void bind_pad_axis(Bindings& b, PadAnalogue a, PadSource source) {
    const auto& offered = pad_sources(a);
    // A source the control does not offer changes nothing.
    if (std::find(offered.begin(), offered.end(), source) == offered.end()) return;
    const PadSource old = b.source(a);
    if (old == source) return;
    // `freed` is taken before any write, so it still names what this control is letting go of.
    const Device taken = device(source), freed = device(old);
    for (std::size_t i = 0; i < kPadAnalogueCount; ++i) {
        const auto other = static_cast<PadAnalogue>(i);
        // Taking None disturbs nobody, as several controls may be off together.
        if (other == a || taken == Device::None || device(b.source(other)) != taken) continue;
        // The other control moves to what this one let go of, in its own terms; failing that
        // to none, or (the steering always has a stick) to the first stick left free.
        const auto& its = pad_sources(other);
        // Three choices in falling order. From the defaults, steering on RightStick sends the
        // second row from RightStickY to LeftStickY, on the freed left stick. If that row was at
        // None and takes LeftStickY, nothing is freed and steering offers no None, so steering
        // goes to RightStick.
        std::optional<PadSource> swapped;
        for (PadSource o : its)
            if (freed != Device::None && device(o) == freed) swapped = o;
        if (!swapped)
            for (PadSource o : its)
                if (!swapped && device(o) == Device::None) swapped = o;
        if (!swapped)
            for (PadSource o : its)
                if (!swapped && device(o) != taken) swapped = o;
        if (swapped) b.pad_axes[i] = *swapped;
    }
    b.pad_axes[static_cast<std::size_t>(a)] = source;
}

namespace {
struct SourceName {
    PadSource source;
    const char* name;
};
// These names are written to the settings file and read back, so changing one makes saved files
// that use it fail to match.
constexpr SourceName kSourceNames[] = {
    {PadSource::None, "none"},
    {PadSource::LeftStick, "left"},
    {PadSource::RightStick, "right"},
    {PadSource::LeftStickY, "lefty"},
    {PadSource::RightStickY, "righty"},
    {PadSource::LeftTrigger, "lefttrigger"},
    {PadSource::RightTrigger, "righttrigger"},
};
}  // namespace

const char* pad_source_name(PadSource s) {
    for (const SourceName& n : kSourceNames)
        if (n.source == s) return n.name;
    return "none";
}

// The match is exact, case included. "none" gives PadSource::None, a real choice, while an unknown
// name gives no value.
std::optional<PadSource> pad_source_from_name(std::string_view name) {
    for (const SourceName& n : kSourceNames)
        if (name == n.name) return n.source;
    return std::nullopt;
}

}  // namespace ondrivel
