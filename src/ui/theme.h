#pragma once
// The UI's one look: the colours, type and widget shapes every screen shares, named for what
// they are for. The scenes, the UI widgets and the engine's own overlays (the test ad network,
// the window's notices) draw with these. A colour only one drawing uses (the sky, a livery, the
// pad's face buttons, a garage bar) stays beside that drawing, and the colours a game rule picks
// (the fuel gauge's white and red) stay in the game, which does not see this header.
//
// Compile-time values only: nothing here changes while the game runs.

#include <string_view>

#include "platform/math.h"

namespace ondrivel::theme {

// `c` at opacity `a`.
constexpr Vec4 with_alpha(Vec4 c, float a) {
    return Vec4(c.x, c.y, c.z, a);
}

// ---- Surfaces ----

// Night blue behind the front end: the splash fades down to it.
inline constexpr Vec4 kBackdrop{0.05f, 0.09f, 0.18f, 1.0f};
// The top of the splash's fade (the start scene and the menu's cover over its loading).
inline constexpr Vec4 kSplashTop{0.16f, 0.36f, 0.66f, 1.0f};
// Boxes over the flight (its dialogs, the briefing banner), the flight showing through.
inline constexpr Vec4 kPanel{0.05f, 0.08f, 0.14f, 0.82f};
// The same, hiding what is under it: the settings, the controls help (over the banner).
inline constexpr Vec4 kOpaquePanel = with_alpha(kPanel, 1.0f);
// A box's rim and the rules across it.
inline constexpr Vec4 kPanelEdge{0.22f, 0.3f, 0.45f, 1.0f};
// The front end's dialogs: rewards, quit, the ads question, the rating prompt.
inline constexpr Vec4 kCard{0.09f, 0.13f, 0.24f, 0.98f};
// Cards over the hangar: the garage's figures and price, the coin balance.
inline constexpr Vec4 kInfoCard{0.07f, 0.1f, 0.19f, 0.88f};
// Under a dialog: dims what it covers and keeps presses off it.
inline constexpr Vec4 kVeil{0.0f, 0.0f, 0.0f, 0.6f};
// Under a screen that is read or answered before anything else: the ads question, the
// settings, the controls help.
inline constexpr Vec4 kShade{0.0f, 0.0f, 0.0f, 0.7f};
// The flight scene's cover while a scene or an advert loads.
inline constexpr Vec4 kLoadingCover{0.04f, 0.06f, 0.1f, 1.0f};

// ---- Text and marks ----

// Titles, button captions, readouts.
inline constexpr Vec4 kText{1.0f, 1.0f, 1.0f, 1.0f};
// Running text and row labels on a box, a little softer than the titles.
inline constexpr Vec4 kBodyText{0.93f, 0.95f, 1.0f, 1.0f};
// Taglines, captions, hints, the status line.
inline constexpr Vec4 kMutedText{0.75f, 0.8f, 0.9f, 1.0f};
// On light faces: key caps, the ad banner.
inline constexpr Vec4 kDarkText{0.08f, 0.1f, 0.15f, 1.0f};
// Gold: dialog titles, values, coins, earned stars, padlocks, where to fly.
inline constexpr Vec4 kAccent{1.0f, 0.8f, 0.2f, 1.0f};
// A star not earned.
inline constexpr Vec4 kUnlit{0.3f, 0.33f, 0.42f, 1.0f};
// The control the keys act on: the focus ring, a key cap waiting for its key.
inline constexpr Vec4 kHighlight{1.0f, 0.85f, 0.3f, 1.0f};
// Danger red: destructive buttons (quit, brake), the escorted aeroplane's health.
inline constexpr Vec4 kDanger{0.78f, 0.16f, 0.16f, 1.0f};
// A strip that says no: not enough coins, a locked level.
inline constexpr Vec4 kWarning = with_alpha(kDanger, 0.92f);
// The strip that says progress could not be saved: darker than a warning, it stays up.
inline constexpr Vec4 kErrorNotice{0.55f, 0.05f, 0.05f, 0.92f};
// A passing notice at the foot of the window (a screenshot was saved).
inline constexpr Vec4 kNotice{0.05f, 0.05f, 0.08f, 0.85f};

// ---- Buttons and bars ----

// The face a button gets unless its screen picks another.
inline constexpr Vec4 kButton{0.16f, 0.42f, 0.78f, 1.0f};
// The way on: PLAY, BUY, CONTINUE; the loading bar.
inline constexpr Vec4 kButtonPrimary{0.96f, 0.52f, 0.12f, 1.0f};
// Yes to something good: SELECT, RESUME, NEXT, free coins, a switch that is on.
inline constexpr Vec4 kButtonGo{0.18f, 0.66f, 0.34f, 1.0f};
// Back, close, secondary choices, a switch that is off.
inline constexpr Vec4 kButtonQuiet{0.24f, 0.29f, 0.4f, 1.0f};
// The tab whose page shows.
inline constexpr Vec4 kButtonSelected{0.95f, 0.62f, 0.14f, 1.0f};
// What each state multiplies into the face (above 1 brightens): every button's defaults.
inline constexpr Vec4 kButtonNormalTint{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Vec4 kButtonHoverTint{1.15f, 1.15f, 1.15f, 1.0f};
inline constexpr Vec4 kButtonPressedTint{0.75f, 0.75f, 0.75f, 1.0f};
inline constexpr Vec4 kButtonDisabledTint{0.6f, 0.6f, 0.6f, 0.5f};
// The empty part of a bar or slider on a card or box.
inline constexpr Vec4 kTrack{1.0f, 1.0f, 1.0f, 0.14f};
// A keyboard key as drawn: a light top face on a grey rim, its caption in kDarkText.
inline constexpr Vec4 kKeyCapFace{0.95f, 0.96f, 0.98f, 1.0f};
inline constexpr Vec4 kKeyCapRim{0.62f, 0.66f, 0.72f, 1.0f};

// ---- The flight's instruments ----

// Under the gauges and the readouts over the sky and the ground.
inline constexpr Vec4 kGaugeTrack{0.0f, 0.0f, 0.0f, 0.45f};
inline constexpr Vec4 kAltitudeBar{0.35f, 0.75f, 1.0f, 0.9f};
inline constexpr Vec4 kSpeedBar{0.4f, 1.0f, 0.5f, 0.9f};
// Where the aeroplane is: the gauges' tags, its arrow on the mini-map.
inline constexpr Vec4 kMarker{1.0f, 0.85f, 0.2f, 1.0f};
// ALT, SPD, PWR: lighter than the muted text, as they stand on the sky.
inline constexpr Vec4 kInstrumentCaption{0.85f, 0.9f, 1.0f, 1.0f};
inline constexpr Vec4 kMiniMapRim{0.95f, 0.95f, 0.9f, 0.9f};
// Where to go on the mini-map: a red dot ringed in kText.
inline constexpr Vec4 kGoalMark{0.95f, 0.2f, 0.2f, 1.0f};
// The where-to-go line when it warns (a gate flown past), beside its gold plain line.
inline constexpr Vec4 kHintText{1.0f, 0.42f, 0.22f, 1.0f};
// The marks over the other aeroplanes in the view: the one escorted, the rival, the target.
inline constexpr Vec4 kEscortMark{0.3f, 0.95f, 0.45f, 1.0f};
inline constexpr Vec4 kRivalMark{1.0f, 0.62f, 0.15f, 1.0f};
inline constexpr Vec4 kTargetMark{1.0f, 0.25f, 0.25f, 1.0f};
// The touch stick's and the lever's grounds, and the knob and handle on them.
inline constexpr Vec4 kTouchControl{1.0f, 1.0f, 1.0f, 0.2f};
inline constexpr Vec4 kTouchHandle{1.0f, 1.0f, 1.0f, 0.7f};

// ---- Adverts ----

// The test ad network's own frames: a full-screen ad, its unit line, a banner strip (whose
// text is kDarkText). Its close button is kDanger.
inline constexpr Vec4 kAdBackdrop{0.05f, 0.05f, 0.08f, 0.96f};
inline constexpr Vec4 kAdDetail{0.7f, 0.7f, 0.75f, 1.0f};
inline constexpr Vec4 kAdBanner{0.95f, 0.78f, 0.2f, 1.0f};

// ---- Type ----

// The one face every label is set in, regular and bold, as fontconfig names it, and the files
// of the copy the game ships (assets/fonts).
struct Face {
    std::string_view family;
    std::string_view regular_file;
    std::string_view bold_file;
};
inline constexpr Face kFace{"DejaVu Sans", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};

// Em sizes in canvas units. A button's caption unless its screen sets one (best fit shrinks it
// into the button).
inline constexpr float kButtonFont = 28.0f;
// A box's gold title: the flight's dialogs, the settings, the controls help.
inline constexpr float kDialogTitleFont = 38.0f;
// The splash's title and tagline under it.
inline constexpr float kSplashTitleFont = 110.0f;
inline constexpr float kSplashTaglineFont = 32.0f;

// ---- Shapes ----

// A button's caption keeps this far from its edges (x each side, y top and bottom).
inline constexpr Vec2 kButtonInset{8.0f, 4.0f};
// Rounded sprites are drawn this many times their canvas size, sharp on big screens.
inline constexpr float kSpriteScale = 2.0f;
// Corner radii: a button's (a low one's is 0.3 of its height), a box's, and a box's rim, which
// is kPanelEdgeWidth wide all round.
inline constexpr float kButtonCorner = 12.0f;
inline constexpr float kPanelCorner = 18.0f;
inline constexpr float kPanelEdgeWidth = 2.0f;
// The aeroplane emblem over the splash's title.
inline constexpr Vec2 kSplashEmblemSize{150.0f, 150.0f};
inline constexpr Vec4 kSplashEmblemTint{1.0f, 1.0f, 1.0f, 0.9f};
// A promotion banner's frame where there is room for the whole picture.
inline constexpr Vec2 kPromoBannerSize{400.0f, 100.0f};

}  // namespace ondrivel::theme
