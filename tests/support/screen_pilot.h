#pragma once
// A test pilot that flies as a person at the keyboard does: it knows only what the screen shows
// (the readouts ALT, SPD, FUEL and PWR, the horizon's bank and pitch, the on-screen stick's
// knob, the where-to-go line's arrow, what it names, its distance and whether it is above or
// below) and answers with keys (the arrows, R, F, Space), a quarter of a second late. It knows
// no aeroplane's numbers: it rotates, approaches and flares at readouts a player learns on the
// first flights. Like a player it flies the attitude it wants through the stick, which asks for
// 50 degrees of bank and 80 of pitch at full deflection.

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <string>

#include "scenes/flight_sight.h"

namespace ondrivel::test {

// What a player sees at one moment, as the HUD shows it (scenes/flight_sight.h).
using Sight = FlightSight;

class ScreenPilot {
  public:
    static constexpr int kLateFrames = 15;  // a quarter of a second at 60 frames a second

    enum class Phase { Roll, Climb, Cruise, Approach, Flare, Rollout };

    // Sees the screen now, answers with the keys to hold from now on (from what it saw late).
    std::set<std::string> look(const Sight& now) {
        seen_.push_back(now);
        if (seen_.size() <= kLateFrames) return {};
        const Sight s = seen_.front();
        seen_.pop_front();
        return decide(s);
    }
    Phase phase() const { return phase_; }
    const char* phase_name() const {
        switch (phase_) {
            case Phase::Roll:
                return "roll";
            case Phase::Climb:
                return "climb";
            case Phase::Cruise:
                return "cruise";
            case Phase::Approach:
                return "approach";
            case Phase::Flare:
                return "flare";
            case Phase::Rollout:
                return "rollout";
        }
        return "?";
    }

    // A player's habits, in the screen's units.
    float rotate_speed = 100.0f;    // SPD at which the nose comes up on the runway
    float approach_speed = 100.0f;  // SPD down the final approach
    float cruise_power = 0.6f;
    float flare_alt = 6.0f;

  private:
    std::set<std::string> decide(const Sight& s) {
        // The climb or sink a player reads off the ALT readout changing over half a second.
        alts_.push_back(s.alt);
        if (alts_.size() > 31) alts_.pop_front();
        const float climb = (alts_.back() - alts_.front()) * 60.0f /
                            static_cast<float>(std::max<std::size_t>(alts_.size() - 1, 1));
        // A race is flown flat out.
        if (s.banner.find("first position") != std::string::npos) race_ = true;
        std::set<std::string> keys;
        float want_roll = 0.0f, want_pitch = 0.0f, want_power = cruise_power;
        bool steer = true;
        const bool landing = s.has_next && s.next == "BAY";
        switch (phase_) {
            case Phase::Roll:
                steer = false;
                want_power = 1.0f;
                want_pitch = s.spd >= rotate_speed ? 8.0f : 0.0f;
                if (s.alt > 15.0f) phase_ = Phase::Climb;
                break;
            case Phase::Climb:
                steer = s.alt > 40.0f;
                want_power = 1.0f;
                want_pitch = 8.0f;
                want_roll = steer ? bank_toward(s) : 0.0f;
                if (s.alt > 60.0f) phase_ = Phase::Cruise;
                break;
            case Phase::Cruise:
                want_roll = bank_toward(s);
                want_pitch = std::clamp(s.elevation * 0.8f, -8.0f, 15.0f);
                // Low over the ground: up, whatever lies ahead.
                if (s.alt < 40.0f) want_pitch = std::max(want_pitch, 6.0f);
                want_power = want_pitch > 4.0f || race_ ? 1.0f : cruise_power;
                // A chase: close in flat out, then sit behind the target within the bar's reach.
                if (s.has_next && s.next == "TARGET")
                    want_power =
                        s.distance > 200.0f ? 1.0f : (s.distance < 110.0f ? 0.2f : s.power);
                if (landing) phase_ = Phase::Approach;
                break;
            case Phase::Approach: {
                want_roll = std::clamp(bank_toward(s), -15.0f, 15.0f);
                // Down a slope of about 5 degrees to the runway's near end, which lies some 700
                // units short of the bay at its far end.
                const float slope_alt = std::max(0.0f, (s.distance - 700.0f) * 0.085f);
                want_pitch = std::clamp(1.0f + 0.25f * (slope_alt - s.alt), -6.0f, 6.0f);
                want_power = s.spd < approach_speed
                                 ? 1.0f
                                 : (s.spd > approach_speed + 10.0f ? 0.0f : s.power);
                if (s.alt < flare_alt) phase_ = Phase::Flare;
                break;
            }
            case Phase::Flare:
                // The nose up just enough to settle at a slow sink, never to climb again.
                want_roll = 0.0f;
                want_pitch = std::clamp(1.0f + 1.5f * (-1.5f - climb), -3.0f, 6.0f);
                want_power = 0.0f;
                if (s.alt <= 2.0f) phase_ = Phase::Rollout;
                break;
            case Phase::Rollout: {
                want_power = 0.0f;
                want_pitch = 0.0f;
                // Roll on toward the bay, then stop in it; past it, stop and taxi round to it.
                const bool behind = s.has_next && std::abs(s.bearing) > 90.0f;
                const bool slow = s.spd < 20.0f;
                want_roll = slow || !behind ? std::clamp(s.bearing * 0.5f, -25.0f, 25.0f) : 0.0f;
                if (s.spd > 40.0f || behind || (s.has_next && s.distance < 150.0f))
                    keys.insert("Space");
                if (s.spd < 15.0f && s.has_next && (s.distance > 150.0f || behind)) {
                    keys.erase("Space");
                    want_power = 0.25f;
                }
                break;
            }
        }
        if (steer)
            push_stick(keys, s.stick_x, std::clamp(want_roll / 50.0f, -1.0f, 1.0f), 0.05f, "Right",
                       "Left");
        push_stick(keys, -s.stick_y, std::clamp(want_pitch / 80.0f, -0.5f, 0.5f), 0.02f, "Down",
                   "Up");
        hold_pair(keys, s.power, want_power, 0.04f, "R", "F");
        return keys;
    }

    // Bank into a turn toward the next thing, more the further round it lies.
    static float bank_toward(const Sight& s) {
        if (!s.has_next) return 0.0f;
        return std::clamp(s.bearing * 1.0f, -40.0f, 40.0f);
    }

    // The stick springs back: the key on the side it should lean is held while the knob is short
    // of `want` and let go past it, so it eases back; the other key only when it should lean the
    // other way.
    void push_stick(std::set<std::string>& keys, float knob, float want, float slack,
                    const char* positive, const char* negative) {
        const char* key = want > slack ? positive : (want < -slack ? negative : nullptr);
        const float out = want > 0.0f ? knob : -knob, far = std::abs(want);
        const bool pushing = key && held_.count(key) > 0;
        held_.erase(positive);
        held_.erase(negative);
        if (key && out < far - (pushing ? 0.0f : slack)) {
            keys.insert(key);
            held_.insert(key);
        }
    }

    // The key that moves `value` toward `want`, held until it gets there.
    void hold_pair(std::set<std::string>& keys, float value, float want, float slack,
                   const char* raise, const char* lower) {
        const bool raising = held_.count(raise) > 0, lowering = held_.count(lower) > 0;
        if (value < want - (raising ? 0.0f : slack)) keys.insert(raise);
        if (value > want + (lowering ? 0.0f : slack)) keys.insert(lower);
        held_.erase(raise);
        held_.erase(lower);
        if (keys.count(raise)) held_.insert(raise);
        if (keys.count(lower)) held_.insert(lower);
    }

    std::deque<Sight> seen_;
    std::deque<float> alts_;
    std::set<std::string> held_;
    Phase phase_ = Phase::Roll;
    bool race_ = false;
};

}  // namespace ondrivel::test
