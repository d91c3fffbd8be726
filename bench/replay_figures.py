#!/usr/bin/env python3
"""The figures of replays and the pilot protocol, on one core.

    taskset -c 3 bench/replay_figures.py [build/ondrivel]

1. Replay size per minute of flight: the test pilot's flight of each level recorded with
   `sim --bot --record` (its stick written every frame), and a flight of held keys through the
   pilot protocol (what a player's keys make).
2. Pilot protocol steps per second: a whole level flown one step per line (the round trip of
   a client that looks at every frame), and sixty steps per line (the flight alone).
Each figure is the median of three runs. Python 3, standard library.
"""

import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def replay_minutes(path):
    """Game minutes of frames in a replay: its frames' lengths, capped as the game caps them."""
    seconds, length = 0.0, 0.0
    reading = False
    with open(path) as f:
        for line in f:
            if line.startswith("frames "):
                reading = True
                continue
            if line.startswith("path "):
                break
            if not reading:
                continue
            words = line.split()
            if words and words[0].startswith("*"):
                seconds += min(length, 0.1) * int(words[0][1:])
                continue
            for w in words:
                if w.startswith("d"):
                    length = float(w[1:])
                elif w.startswith("n") and w[1:].isdigit():
                    length = int(w[1:]) / 1e9
            seconds += min(length, 0.1)
    return seconds / 60.0


def pilot(game, data, lines):
    proc = subprocess.Popen([game, "--data-dir", data, "pilot", "--level", "1"],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True, bufsize=1)
    proc.stdout.readline()
    start = time.perf_counter()
    flown = 0.0
    for line in lines:
        proc.stdin.write(line)
        reply = json.loads(proc.stdout.readline())
        flown = reply["t"]
        if reply.get("result") is not None:
            break
    elapsed = time.perf_counter() - start
    steps = round(flown * 60)
    proc.stdin.close()
    proc.wait()
    return steps, elapsed


def main():
    game = sys.argv[1] if len(sys.argv) > 1 else "build/ondrivel"
    with tempfile.TemporaryDirectory() as scratch:
        sizes = []
        for level in range(1, 21):
            path = os.path.join(scratch, "level%d.odr" % level)
            subprocess.run([game, "--data-dir", os.path.join(scratch, str(level)), "sim",
                            "--level", str(level), "--bot", "--record", path],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
            sizes.append(os.path.getsize(path) / replay_minutes(path) / 1024.0)
        print("replay of the test pilot's flight: %.0f KiB per minute (median of the 20 levels;"
              " %.0f to %.0f)" % (statistics.median(sizes), min(sizes), max(sizes)))

        keys = ['{"hold": ["R"], "steps": 240}\n', '{"hold": ["R", "Down"], "steps": 60}\n',
                '{"hold": ["Left"], "steps": 30}\n', '{"steps": 3000}\n']
        record = os.path.join(scratch, "keys.odr")
        proc = subprocess.run([game, "--data-dir", os.path.join(scratch, "keys"), "pilot",
                               "--level", "1", "--record", record], input="".join(keys),
                              text=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        print("replay of a flight by keys: %.1f KiB per minute"
              % (os.path.getsize(record) / replay_minutes(record) / 1024.0))

        for per_line in (1, 60):
            rates = []
            for run in range(3):
                # Engine at idle on the runway until the fuel is gone: the whole of it flown.
                line = json.dumps({"hold": ["F"], "steps": per_line}) + "\n"
                steps, seconds = pilot(game, os.path.join(scratch, "p%d%d" % (per_line, run)),
                                       [line] * (36000 // per_line))
                rates.append(steps / seconds)
            print("pilot protocol, %d step%s a line: %.0f steps per second"
                  % (per_line, "" if per_line == 1 else "s", statistics.median(rates)))


if __name__ == "__main__":
    main()
