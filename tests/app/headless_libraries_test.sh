#!/usr/bin/env bash
# A headless flight must not load the window's libraries (SDL2, fontconfig, libepoxy and the
# dozens under them): the dynamic loader's own account of what it mapped must not name them, while it does
# name a library the flight does need (so an empty account cannot pass). The flight reads a
# settings file that moves keys and pad buttons: their names are the game's own to check.
#   headless_libraries_test.sh BINARY
set -euo pipefail
binary=$1
data=$(mktemp -d /tmp/ondrivel-data.XXXXXX)
trap 'rm -rf "$data"' EXIT

cat >"$data/settings.json" <<'SETTINGS'
{"controls": {"keys": {"bankLeft": ["Q", "Keypad 4"], "brake": ["Left Shift"]},
              "pad": {"brake": "leftshoulder"}, "padAxes": {"steer": "right", "throttle": "lefty"}}}
SETTINGS
loaded=$(LD_DEBUG=files "$binary" --data-dir "$data" --settings "$data/settings.json" \
  sim --level 9 --bot 2>&1 >"$data/transcript")
grep -qx 't=[0-9.]* unlocked 10' "$data/transcript" || { echo "the flight did not win level 9"; exit 1; }
grep -q 'file=libBulletCollision' <<<"$loaded" || { echo "LD_DEBUG=files listed no libraries:"; echo "$loaded" | head; exit 1; }
if grep 'settings.json' <<<"$loaded"; then
  echo "the settings file was not read cleanly"
  exit 1
fi
if grep -E 'file=[^ ]*(libSDL2|libfontconfig|libepoxy)' <<<"$loaded"; then
  echo "a headless flight loaded the window's libraries"
  exit 1
fi
echo "headless flight: $(grep -c 'calling init:' <<<"$loaded") libraries initialised, none of SDL2, fontconfig or libepoxy"
