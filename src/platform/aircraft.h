#pragma once
// The aeroplane as the game sees it: the names of the virtual flight controls, the one block of
// flight inputs that a person's stick, the computer pilot and the test pilot all produce, the
// flight model's readings and the few things the game does to an aeroplane, its user-input
// script, the player's pilot input as the on-screen controls see it, the computer pilot's
// target, the chase camera, and which aeroplane is the player's.
//
// Implemented by the aeroplane package (aircraft/). The game finds these components on an
// aeroplane's root object with get_component<Aeroplane>() and keeps them as Ref<T>.
// Main thread; move() once per physics step.

#include "platform/engine.h"

namespace ondrivel {

// The virtual flight controls (platform/input.h). The aeroplane's pilot input (from the keys,
// a pad and the on-screen stick, lever and brake button), scripts and the test pilot write
// them; the aeroplane's user-input script reads them every physics step.
namespace controls {
inline constexpr const char* kRollAxis = "Horizontal";  // stick sideways, -1..1, right positive
inline constexpr const char* kPitchAxis = "vert";  // stick fore and aft, -1..1, forward positive
inline constexpr const char* kThrottleAxis = "Vertical";  // throttle, -1..1
inline constexpr const char* kBrakeButton = "Fire1";      // air brakes while held
}  // namespace controls

// One physics step of control, with one sign convention wherever it is used: as stick positions
// (read_controls / write_controls), as what a mapping or a pilot asks of the flight model
// (Aeroplane::move), and in the attitude the flight model reports.
//   roll      -1..1, positive: right wing down (stick to the right)
//   pitch     -1..1, positive: nose down (stick pushed forward)
//   yaw       -1..1, positive: nose right
//   throttle  -1..1, the rate of change of engine power: 0 holds the power where it is
//   air_brakes  held: air brakes out in the air, wheel brakes on the ground
struct FlightInputs {
    float roll = 0.0f;
    float pitch = 0.0f;
    float yaw = 0.0f;
    float throttle = 0.0f;
    bool air_brakes = false;
};

// The stick, lever and brake as they stand now. The stick's sideways axis gives roll and yaw.
FlightInputs read_controls(const Input& input);
// Writes roll, pitch, throttle and the brake onto the virtual controls (yaw has no control of
// its own: it follows the roll axis).
void write_controls(Input& input, const FlightInputs& inputs);
// Centres "Horizontal", "vert" and "Vertical", in this order; the brake button is left alone.
void reset_controls(Input& input);

// The flight model of an aeroplane: what it reads and what it can be told.
class Aeroplane : public Component {
  public:
    using Component::Component;

    // World units above the ground, runway or sea straight below.
    virtual float altitude() const = 0;
    // World units per second along the nose, never negative.
    virtual float forward_speed() const = 0;
    // Radians, signs as FlightInputs: bank positive right wing down, pitch positive nose below
    // the horizon.
    virtual float roll_angle() const = 0;
    virtual float pitch_angle() const = 0;
    // Engine power, 0..1.
    virtual float engine_power() const = 0;
    // World units per second below which the wings give out.
    virtual float stall_speed() const = 0;
    // Standing or rolling on its wheels.
    virtual bool grounded() const = 0;
    // Flies one physics step with these inputs (clamped to -1..1).
    virtual void move(const FlightInputs& inputs) = 0;
    // Winds the engine down for good; the aeroplane glides, and brakes once on the ground.
    virtual void immobilise() = 0;
    virtual bool immobilised() const = 0;
};

// The user-input script on the player's aeroplane (the maker's control mapping, ControlMapping
// in aircraft/control_mapping.h): every physics step while enabled it flies the aeroplane by
// the virtual controls; disabled (set_enabled(false)), it hands the flight model nothing.
class UserInputScript : public Component {
  public:
    using Component::Component;

    // Centres "Horizontal", "vert" and "Vertical", in this order; the brake button is left
    // alone.
    virtual void reset_all_input() = 0;
};

// The player's pilot input (PilotInput in aircraft/pilot_input.h), on the player's aeroplane
// beside its user-input script: every frame it turns the player's actions, the pad's sticks
// and the on-screen controls into the virtual controls, and leaves them alone while none of
// them is in use. The on-screen stick, lever and brake only draw and take touches: they hand
// each touch to it and show what it holds. Main thread; touches arrive from the UI's step.
class PilotControls : public Component {
  public:
    using Component::Component;

    // A finger on the stick at `deflection` (-1..1 each, right and forward positive as drawn).
    virtual void touch_stick(Vec2 deflection) = 0;
    // The finger let go: the stick springs back to the centre at once.
    virtual void release_stick() = 0;
    // A finger on the throttle lever at `throttle` (-1 at the bottom, 1 at the top); the lever
    // stays where it is left.
    virtual void touch_lever(float throttle) = 0;
    virtual void release_lever() = 0;
    virtual void touch_brake(bool down) = 0;

    // Where the stick stands as drawn (what the knob shows), whoever moved it.
    virtual Vec2 stick() const = 0;
    // The player holds the brake, by a touch or a brake key or button.
    virtual bool brake_held() const = 0;
};

// The panel that carries the flight's on-screen controls (the gameplay scene's flight panel).
// While a scene has one and it is hidden (a pause, a dialog, a result panel over the flight),
// the player's keys and pad fly no more than its controls do. Engine-owned state
// (engine.state<FlightPanel>()), set by the scene that builds the panel.
struct FlightPanel {
    Ref<GameObject> panel;
};

// The computer pilot on a computer-flown aeroplane: every physics step it flies toward its
// target; without one it holds its course and power.
class ComputerPilot : public Component {
  public:
    using Component::Component;

    virtual void set_target(GameObject* target) = 0;
    virtual GameObject* target() const = 0;
};

// The chase camera on the main camera's rig. Disabled (set_enabled(false)) it stops where it is.
// Without a target it follows the player's aeroplane (CurrentAeroplane).
class FollowCamera : public Component {
  public:
    using Component::Component;

    virtual void set_target(GameObject* target) = 0;
};

// Which aeroplane is the player's. Engine-owned state (engine.state<CurrentAeroplane>()): the
// gameplay controller sets it when it spawns the aeroplane; the chase camera and the mini-map
// follow it. The reference turns null when that aeroplane goes with its scene.
struct CurrentAeroplane {
    Ref<GameObject> plane;
};

// The pilot input of the player's aeroplane; null while there is none.
inline PilotControls* player_pilot(Engine& engine) {
    GameObject* plane = engine.state<CurrentAeroplane>().plane.get();
    return plane ? plane->get_component<PilotControls>() : nullptr;
}

}  // namespace ondrivel
