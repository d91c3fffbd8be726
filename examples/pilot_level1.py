#!/usr/bin/env python3
"""Flies level 1 through `ondrivel pilot`, reading only what the HUD shows, and wins it.

It starts the game's pilot protocol (one JSON line each way per step of 1/60 s), and flies as
a person at the keyboard does: it looks at the readouts (ALT, SPD, PWR), the horizon, the
on-screen stick's knob and the where-to-go line, a quarter of a second late, and answers with
the arrows, R, F and Space. It rolls down the runway at full power, rotates at SPD 100, climbs,
banks toward each gate by its bearing and pitches toward its elevation, then flies down a
slope of about five degrees to the runway, flares, brakes and creeps into the bay. It is the
game's screen-only test pilot (tests/support/screen_pilot.h) written again in Python.

    examples/pilot_level1.py [--ondrivel build/ondrivel] [--level 1] [--record flight.odr]

It prints the result ("won: 3 stars, 600 coins in 2:03.41" or "lost: <why>") and exits 0 when
the mission was won, 1 when it was not. It flies in a data folder of its own (a temporary one
unless --data-dir is given), so a player's progress is left alone. Python 3, standard library.
"""

import argparse
import collections
import json
import os
import shutil
import subprocess
import sys
import tempfile

LATE_STEPS = 15  # a quarter of a second


def clamp(v, lo, hi):
    return max(lo, min(hi, v))


class Pilot:
    """Sees the screen, answers with the keys to hold now (from what it saw late)."""

    rotate_speed = 100.0    # SPD at which the nose comes up on the runway
    approach_speed = 115.0  # SPD down the final approach
    cruise_power = 0.6
    flare_alt = 6.0

    def __init__(self):
        self.seen = collections.deque()
        self.held = set()
        self.phase = "roll"
        self.race = False

    def look(self, sight):
        self.seen.append(sight)
        if len(self.seen) <= LATE_STEPS:
            return set()
        return self.decide(self.seen.popleft())

    def decide(self, s):
        nxt = s["next"]
        if s["banner"] and "first position" in s["banner"]:
            self.race = True  # a race is flown flat out
        keys = set()
        want_roll, want_pitch, want_power = 0.0, 0.0, self.cruise_power
        steer = True
        landing = nxt is not None and nxt["what"] == "BAY"
        if self.phase == "roll":
            steer = False
            want_power = 1.0
            want_pitch = 8.0 if s["spd"] >= self.rotate_speed else 0.0
            if s["alt"] > 15:
                self.phase = "climb"
        elif self.phase == "climb":
            steer = s["alt"] > 40
            want_power = 1.0
            want_pitch = 8.0
            want_roll = self.bank_toward(s) if steer else 0.0
            if s["alt"] > 60:
                self.phase = "cruise"
        elif self.phase == "cruise":
            want_roll = self.bank_toward(s)
            elevation = nxt["elevation"] if nxt else 0.0
            want_pitch = clamp(elevation * 0.8, -8.0, 15.0)
            if s["alt"] < 40:  # low over the ground: up, whatever lies ahead
                want_pitch = max(want_pitch, 6.0)
            want_power = 1.0 if want_pitch > 4.0 or self.race else self.cruise_power
            if nxt and nxt["what"] == "TARGET":
                d = nxt["distance"]
                want_power = 1.0 if d > 200 else (0.2 if d < 110 else s["power"])
            if landing:
                self.phase = "approach"
        elif self.phase == "approach":
            want_roll = clamp(self.bank_toward(s), -15.0, 15.0)
            # Down to the runway's near end, some 700 units short of the bay at its far end.
            distance = nxt["distance"] if nxt else 0.0
            slope_alt = max(0.0, (distance - 700.0) * 0.085)
            want_pitch = clamp(1.0 + 0.25 * (slope_alt - s["alt"]), -6.0, 6.0)
            if s["spd"] < self.approach_speed:
                want_power = 1.0
            elif s["spd"] > self.approach_speed + 10.0:
                want_power = 0.0
            else:
                want_power = s["power"]
            if s["alt"] < self.flare_alt:
                self.phase = "flare"
        elif self.phase == "flare":
            want_roll, want_pitch, want_power = 0.0, 4.0, 0.0
            if s["alt"] <= 2:
                self.phase = "rollout"
        elif self.phase == "rollout":
            want_power, want_pitch = 0.0, 0.0
            # Roll on toward the bay, then stop in it; past it, stop and taxi round to it.
            bearing = nxt["bearing"] if nxt else 0.0
            distance = nxt["distance"] if nxt else 0.0
            behind = nxt is not None and abs(bearing) > 90.0
            slow = s["spd"] < 20
            want_roll = clamp(bearing * 0.5, -25.0, 25.0) if slow or not behind else 0.0
            if s["spd"] > 40 or behind or (nxt is not None and distance < 150):
                keys.add("Space")
            if s["spd"] < 15 and nxt is not None and (distance > 150 or behind):
                keys.discard("Space")
                want_power = 0.25
        stick_x, stick_y = s["stick"]
        if steer:
            self.push_stick(keys, stick_x, clamp(want_roll / 50.0, -1.0, 1.0), 0.05,
                            "Right", "Left")
        self.push_stick(keys, -stick_y, clamp(want_pitch / 80.0, -0.5, 0.5), 0.02, "Down", "Up")
        self.hold_pair(keys, s["power"], want_power, 0.04, "R", "F")
        return keys

    @staticmethod
    def bank_toward(s):
        """Bank into a turn toward the next thing, more the further round it lies."""
        if s["next"] is None:
            return 0.0
        return clamp(s["next"]["bearing"], -40.0, 40.0)

    def push_stick(self, keys, knob, want, slack, positive, negative):
        """The stick springs back: hold the key on its side while the knob is short of `want`."""
        key = positive if want > slack else (negative if want < -slack else None)
        out = knob if want > 0.0 else -knob
        far = abs(want)
        pushing = key is not None and key in self.held
        self.held.discard(positive)
        self.held.discard(negative)
        if key is not None and out < far - (0.0 if pushing else slack):
            keys.add(key)
            self.held.add(key)

    def hold_pair(self, keys, value, want, slack, raise_key, lower_key):
        """The key that moves `value` toward `want`, held until it gets there."""
        raising, lowering = raise_key in self.held, lower_key in self.held
        if value < want - (0.0 if raising else slack):
            keys.add(raise_key)
        if value > want + (0.0 if lowering else slack):
            keys.add(lower_key)
        self.held.discard(raise_key)
        self.held.discard(lower_key)
        if raise_key in keys:
            self.held.add(raise_key)
        if lower_key in keys:
            self.held.add(lower_key)


def find_game(given):
    if given:
        return given
    here = os.path.dirname(os.path.abspath(__file__))
    for candidate in (os.path.join(here, "..", "build", "ondrivel"), shutil.which("ondrivel")):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    sys.exit("pilot_level1: no ondrivel found; give --ondrivel PATH")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--ondrivel", help="the game (default: build/ondrivel beside this script)")
    ap.add_argument("--level", type=int, default=1)
    ap.add_argument("--data-dir", help="the data folder to fly in (default: a temporary one)")
    ap.add_argument("--record", help="keep the flight's replay in this file")
    args = ap.parse_args()

    data = args.data_dir or tempfile.mkdtemp(prefix="pilot-level1-")
    command = [find_game(args.ondrivel), "--data-dir", data, "pilot", "--level", str(args.level),
               "--plane", "0"]
    if args.record:
        command += ["--record", args.record]
    game = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True,
                            bufsize=1)
    try:
        hello = json.loads(game.stdout.readline())["hello"]
        assert hello["version"] == 1, hello
        pilot = Pilot()
        keys = set()
        result = None
        for _ in range(int(600 / hello["step"])):  # ten minutes of flight at most
            game.stdin.write(json.dumps({"hold": sorted(keys), "steps": 1}) + "\n")
            sight = json.loads(game.stdout.readline())
            if "error" in sight:
                sys.exit("pilot_level1: " + sight["error"])
            result = sight["result"]
            if result is not None:
                break
            keys = pilot.look(sight)
        game.stdin.write(json.dumps({"quit": True}) + "\n")
        game.stdin.close()
        game.wait(timeout=30)
    finally:
        if game.poll() is None:
            game.kill()
        if not args.data_dir:
            shutil.rmtree(data, ignore_errors=True)

    if result is None:
        print("unfinished: still flying in the %s after ten minutes" % pilot.phase)
        return 1
    if result["won"]:
        t = result["time"]
        print("won: %d stars, %d coins in %d:%05.2f" % (result["stars"], result["coins"],
                                                        int(t // 60), t % 60))
        return 0
    print("lost in the %s: %s" % (pilot.phase, result["cause"]))
    return 1


if __name__ == "__main__":
    sys.exit(main())
