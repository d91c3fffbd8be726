#!/usr/bin/env bash
# With a display named, a `play` whose window cannot open says why on standard error and exits
# non-zero, instead of playing headless where nobody sees it: a display that is not there, and
# an SDL2 that cannot be loaded (an empty file in its place). Linked as usual, the dynamic
# loader refuses to start the game and names the library; with ONDRIVEL_LAZY_LIBS the game
# does.   window_unavailable_test.sh BINARY
set -euo pipefail
binary=$1
data=$(mktemp -d /tmp/ondrivel-data.XXXXXX)
trap 'rm -rf "$data"' EXIT

expect_failure() {
  local what=$1 pattern=$2
  shift 2
  local rc=0
  "$@" >"$data/out" 2>"$data/err" || rc=$?
  if [ "$rc" -eq 0 ] || ! grep -qE "$pattern" "$data/err"; then
    echo "$what: exit $rc, expected non-zero and /$pattern/ on standard error; it wrote:"
    cat "$data/err" "$data/out"
    exit 1
  fi
  echo "$what: exit $rc: $(head -n 1 "$data/err")"
}

# No X server answers on display 4711.
expect_failure "a display that is not there" 'the game window cannot open' \
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4711 XAUTHORITY=/nonexistent \
  "$binary" --data-dir "$data" play --seconds 1

mkdir "$data/lib"
: >"$data/lib/libSDL2-2.0.so.0"
expect_failure "no SDL2" 'libSDL2-2\.0\.so\.0' \
  env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4711 LD_LIBRARY_PATH="$data/lib" \
  "$binary" --data-dir "$data" play --seconds 1
