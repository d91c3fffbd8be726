/*
 * Builds one canvas with sibling panels and a behaviour, UiDemo, that switches between them. The
 * builder adds UiDemo first, lets each button's lambda call one of its methods, and hands it Refs
 * to the objects it has to change. From then on button presses, the back key and a repeating fuel
 * timer drive it. The sound choice lives in the preferences under "Sound", while pausing acts on
 * the engine's time scale and the audio service's master volume.
 */
#include "app/ui_demo_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/app.h"
#include "platform/audio.h"
#include "platform/input.h"
#include "platform/prefs.h"
#include "platform/render.h"
#include "platform/text_animator.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "ui/brake_button.h"
#include "ui/throttle_lever.h"
#include "ui/touch_stick.h"

namespace ondrivel {

namespace {

const Vec4 kPanel{0.05f, 0.09f, 0.16f, 0.82f};
const Vec4 kAccent{0.16f, 0.42f, 0.78f, 1.0f};
// Used both when the gauge is built and by Timer_Start(), so the colour does not shift at the
// first tick.
const Vec4 kFuel{0.3f, 0.85f, 0.4f, 1.0f};

// There is no phase variable: which panel is active is the state, and update(), Timer_Start() and
// Pause_Resume() read it from there.
class UiDemo : public Behaviour<UiDemo> {
  public:
    UiDemo() : Behaviour(kUpdate) {}
    Ref<GameObject> MainMenuPanel, GamePlay, PausePanel, QuitPanel, InstructionText;
    Ref<UiImage> fill_Image;
    Ref<Text> FuelConter, SoundLabel;
    AudioClipPtr button_sound;

    // Lists each Ref field of the class, so a new Ref field belongs here too. button_sound is not
    // a Ref and stays out.
    void visit_refs(RefVisitor& v) override {
        v(MainMenuPanel), v(GamePlay), v(PausePanel), v(QuitPanel), v(InstructionText);
        v(fill_Image), v(FuelConter), v(SoundLabel);
    }

    // A missing "Sound" preference counts as 1, so a first run is audible. The label is refreshed
    // even when there is no audio service.
    void start() override {
        if (auto* audio = engine().service<Audio>()) {
            button_sound = audio->clip("click");
            audio->set_master_volume(prefs().get_int("Sound", 1) == 0 ? 0.0f : 1.0f);
        }
        show_sound();
    }

    // Back toggles pause in flight and on the pause panel; pausing hides GamePlay, so both panels
    // have to be tested. Anywhere else it toggles the quit question, so a second press on the menu
    // closes it again.
    void update() override {
        if (!input().back_pressed()) return;
        if (PausePanel->active_self())
            Pause_Resume();
        else if (GamePlay->active_self())
            Pause_Resume();
        else
            Quit();
    }

    void click() {
        if (auto* audio = engine().service<Audio>()) audio->play_one_shot(button_sound, 1.0f);
    }

    void Menu_To_Play() {
        click();
        MainMenuPanel->set_active(false);
        GamePlay->set_active(true);
        fill_Image->set_fill_amount(1.0f);
        // Cancelled before it is started again, so that an earlier timer of this name does not
        // drain the gauge alongside the new one.
        cancel_invoke("Timer_Start");
        invoke_repeating("Timer_Start", 1.0, 1.0, [this] { Timer_Start(); });
        SetInstructionText("Drag the stick or use the arrow keys");
    }

    void Timer_Start() {
        // Pausing does not cancel the timer; a tick that arrives while the flight panel is hidden
        // leaves the fuel as it was.
        if (!GamePlay->active_self()) return;
        fill_Image->set_fill_amount(fill_Image->fill_amount() - 0.05f);
        char buf[16];
        // Rounded rather than truncated, because repeated float subtraction can land just under a
        // whole percent: a fill a hair below 0.95 still reads 95. Single digits get a leading
        // zero, so 5 shows as "05".
        std::snprintf(buf, sizeof buf, "%02d",
                      static_cast<int>(std::lround(fill_Image->fill_amount() * 100.0f)));
        FuelConter->text = buf;
        const bool low = fill_Image->fill_amount() <= 0.2f;
        fill_Image->colour = low ? Vec4(1.0f, 0.25f, 0.2f, 1.0f) : kFuel;
    }

    // The animator sits on the banner's child label, hence the search through children. The banner
    // itself is what gets shown, and hidden again after 5 seconds.
    void SetInstructionText(const std::string& message) {
        InstructionText->set_active(true);
        if (auto* anim = InstructionText->get_component_in_children<TextAnimator>())
            anim->set_text_and_play(message);
        invoke("InsOff", 5.0, [this] { InstructionText->set_active(false); });
    }

    void Pause_Resume() {
        // Read before anything changes: the panel's state decides the direction, and the lines
        // below flip that same state.
        const bool resume = PausePanel->active_self();
        time_scale(resume ? 1.0 : 0.0);
        if (auto* audio = engine().service<Audio>()) audio->set_master_volume(resume ? 1.0f : 0.0f);
        PausePanel->set_active(!resume);
        GamePlay->set_active(resume);
        click();
    }

    void Home() {
        click();
        // Home is reached from the pause panel, where the scale is 0. The scale belongs to the
        // engine's clock and not to this scene, so it is put back before the load.
        time_scale(1.0);
        engine().load_scene(0);
    }

    // A toggle shared by the menu's Quit button, the No button and the back key. It only shows or
    // hides the question; Yes is what ends the app.
    void Quit() {
        QuitPanel->set_active(!QuitPanel->active_self());
        click();
    }

    void Sound_set() {
        // s stays the old value throughout, so the tests below read inverted: with 1 stored, 0 is
        // written and the volume goes to 0. show_sound() reads the preference again and must
        // follow set_int(). The click comes last, so switching sound on is confirmed audibly.
        const int s = prefs().get_int("Sound", 1);
        prefs().set_int("Sound", s == 0 ? 1 : 0);
        if (auto* audio = engine().service<Audio>()) audio->set_master_volume(s == 0 ? 1.0f : 0.0f);
        show_sound();
        click();
    }

  private:
    void time_scale(double s) { engine().time().set_time_scale(s); }
    void show_sound() {
        if (SoundLabel)
            SoundLabel->text = prefs().get_int("Sound", 1) == 0 ? "Sound: Off" : "Sound: On";
    }
};

// A white disc with a soft edge, for round gauges and sticks without image files.
ImagePtr disc(int size) {
    auto img = std::make_shared<Image>();
    img->name = "ui-disc";
    img->width = img->height = size;
    // Four bytes per pixel. The cast comes first so that the whole product is computed in size_t,
    // not int.
    img->rgba().resize(static_cast<std::size_t>(size) * size * 4);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Measured from the pixel's centre, and the clamp turns the last unit before the rim
            // into a ramp. With size 128, r is 64: pixel (0, 64) has d of about 63.502, a of about
            // 0.498 and alpha 126. The corner pixel has d of about 89.8, which clamps to 0.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            const float a = std::clamp(r - d, 0.0f, 1.0f);
            auto* px = &img->rgba()[(static_cast<std::size_t>(y) * size + x) * 4];
            // Only alpha carries the shape, so one white disc serves the gauge, its fill, the
            // stick and the knob, each with its own colour.
            px[0] = px[1] = px[2] = 255;
            px[3] = static_cast<std::uint8_t>(a * 255.0f);
        }
    }
    img->repeat = false;
    return img;
}

}  // namespace

namespace test {

void build_ui_fixture_scene(Engine& engine) {
    const ImagePtr round = disc(128);
    auto& cam = engine.create_object("Main Camera");
    cam.transform().set_position(Vec3(0.0f, 20.0f, -40.0f));
    cam.add_component<Camera>().background = Vec4(0.42f, 0.64f, 0.92f, 1.0f);

    GameObject& canvas = ui::canvas(engine, "Canvas");
    // Added before the panels because the button lambdas capture it. They refer to the component
    // itself and not to this local name, so they outlast this function but must not outlive the
    // component.
    auto& demo = canvas.add_component<UiDemo>();
    // Anchors are fractions of the parent with y pointing up, so offsets from the top are
    // negative. The fuel gauge's (0, 1) with (30, -30) sits 30 in from the top left corner.
    const Vec2 centre(0.5f), top(0.5f, 1.0f);

    // Main menu.
    GameObject& menu = ui::panel(canvas, "MainMenuPanel", kPanel);
    {
        auto& title =
            ui::label(menu, "Title", "Ondrivel", top, Vec2(0, -120), Vec2(900, 110), 84.0f);
        auto& t = *title.get_component<Text>();
        t.bold = true;
        t.shadow = true;
        ui::label(menu, "Subtitle", "Pick a plane, fly the mission", top, Vec2(0, -240),
                  Vec2(900, 50), 30.0f, Vec4(0.85f, 0.9f, 1.0f, 1.0f));
        ui::button(menu, "Menu_To_Play", "Fly", centre, Vec2(0, 20), Vec2(320, 84),
                   [&demo] { demo.Menu_To_Play(); });
        auto& sound = ui::button(menu, "Sound_set", "Sound: On", centre, Vec2(0, -90),
                                 Vec2(320, 84), [&demo] { demo.Sound_set(); });
        // The caption is the button's child named "Text". "Sound: On" is only its initial wording,
        // until show_sound() writes what the preference says.
        demo.SoundLabel = Ref<Text>(sound.find_child("Text")->get_component<Text>());
        ui::button(
            menu, "Quit", "Quit", centre, Vec2(0, -200), Vec2(320, 84), [&demo] { demo.Quit(); },
            Vec4(0.45f, 0.2f, 0.2f, 1.0f));
    }

    // In flight: gauge, controls, pause.
    GameObject& play = engine.create_object("GamePlay", &canvas);
    // A bare container without a backdrop, stretched over the canvas so that the controls' corner
    // anchors mean the canvas corners.
    play.add_component<RectTransform>().stretch();
    {
        auto& gauge_bg = ui::image(play, "FuelGauge", Vec2(0.0f, 1.0f), Vec2(30, -30),
                                   Vec2(150, 150), Vec4(0.0f, 0.0f, 0.0f, 0.45f));
        gauge_bg.get_component<UiImage>()->sprite = round;
        auto& fill = ui::image(gauge_bg, "fill_Image", centre, Vec2(0), Vec2(130, 130), kFuel);
        auto& img = *fill.get_component<UiImage>();
        img.sprite = round;
        // Draws a share of the disc, measured around from the top, so a fill amount of 0.25 shows
        // a quarter of it. At 130 inside 150, the dark backing stays visible as a rim 10 wide.
        img.type = UiImageType::Filled;
        img.fill_method = FillMethod::Radial360;
        img.fill_origin = FillOrigin::Top;
        auto& fuel =
            ui::label(gauge_bg, "FuelConter", "100", centre, Vec2(0), Vec2(120, 60), 40.0f);
        fuel.get_component<Text>()->bold = true;
        fuel.get_component<Text>()->shadow = true;
        demo.fill_Image = Ref<UiImage>(img);
        demo.FuelConter = Ref<Text>(fuel.get_component<Text>());

        auto& stick = ui::image(play, "Joystick", Vec2(0.0f, 0.0f), Vec2(60, 60), Vec2(240, 240),
                                Vec4(1.0f, 1.0f, 1.0f, 0.25f));
        stick.add_component<TouchStick>().radius = 90.0f;
        stick.get_component<UiImage>()->sprite = round;
        auto& knob =
            *ui::image(stick, "Knob", centre, Vec2(0), Vec2(100, 100), Vec4(1.0f, 1.0f, 1.0f, 0.7f))
                 .get_component<UiImage>();
        knob.sprite = round;
        // The knob covers part of the stick; ignoring touches there lets them reach the TouchStick
        // beneath. The throttle's handle does the same for its lever.
        knob.raycast_target = false;

        auto& lever = ui::image(play, "Throttle", Vec2(1.0f, 0.0f), Vec2(-80, 60), Vec2(70, 280),
                                Vec4(1.0f, 1.0f, 1.0f, 0.25f));
        lever.add_component<ThrottleLever>();
        ui::image(lever, "Handle", centre, Vec2(0), Vec2(110, 44), Vec4(0.95f, 0.75f, 0.2f, 0.9f))
            .get_component<UiImage>()
            ->raycast_target = false;

        auto& brake = ui::image(play, "Brake_Btn", Vec2(1.0f, 0.0f), Vec2(-200, 60), Vec2(130, 130),
                                Vec4(0.85f, 0.2f, 0.2f, 0.8f));
        brake.add_component<BrakeButton>();
        ui::label(brake, "Text", "BRAKE", centre, Vec2(0), Vec2(120, 40), 24.0f)
            .get_component<Text>()
            ->bold = true;

        ui::button(
            play, "Pause_Resume", "II", Vec2(1.0f, 1.0f), Vec2(-30, -30), Vec2(90, 90),
            [&demo] { demo.Pause_Resume(); }, Vec4(0.0f, 0.0f, 0.0f, 0.5f));

        auto& banner = ui::image(play, "InstructionText", top, Vec2(0, -80), Vec2(900, 80), kPanel);
        auto& line = ui::label(banner, "Label", "", centre, Vec2(0), Vec2(880, 70), 34.0f);
        line.get_component<Text>()->shadow = true;
        line.get_component<Text>()->best_fit = true;
        line.add_component<TextAnimator>();
        // Hidden until SetInstructionText() has something to say.
        banner.set_active(false);
        demo.InstructionText = Ref<GameObject>(banner);
    }
    // The flight, pause and quit panels all end up inactive, leaving the menu as the opening
    // screen.
    play.set_active(false);

    GameObject& pause = ui::panel(canvas, "PausePanel", kPanel);
    ui::label(pause, "Title", "Paused", top, Vec2(0, -160), Vec2(800, 100), 72.0f)
        .get_component<Text>()
        ->bold = true;
    ui::button(pause, "Pause_Resume", "Resume", centre, Vec2(0, 0), Vec2(320, 84),
               [&demo] { demo.Pause_Resume(); });
    ui::button(
        pause, "Home", "Home", centre, Vec2(0, -110), Vec2(320, 84), [&demo] { demo.Home(); },
        kAccent);
    pause.set_active(false);

    GameObject& quit = ui::panel(canvas, "QuitPanel", Vec4(0.0f, 0.0f, 0.0f, 0.7f));
    ui::label(quit, "Question", "Leave the game?", centre, Vec2(0, 110), Vec2(800, 80), 48.0f);
    ui::button(
        quit, "Quit_Yes", "Yes", centre, Vec2(-180, -20), Vec2(280, 84),
        [&demo] { demo.app().quit(); }, Vec4(0.6f, 0.2f, 0.2f, 1.0f));
    ui::button(quit, "Quit_No", "No", centre, Vec2(180, -20), Vec2(280, 84),
               [&demo] { demo.Quit(); });
    quit.set_active(false);

    // update() and the button handlers use these Refs without checking them, so all four must be
    // set before the first frame or click. Only SoundLabel is tested before use.
    demo.MainMenuPanel = Ref<GameObject>(menu);
    demo.GamePlay = Ref<GameObject>(play);
    demo.PausePanel = Ref<GameObject>(pause);
    demo.QuitPanel = Ref<GameObject>(quit);
}

}  // namespace test

}  // namespace ondrivel
