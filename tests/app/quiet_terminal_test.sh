#!/usr/bin/env bash
# A plain headless `play` keeps the terminal for what went wrong: its standard error is empty,
# while the log file holds the game's own lines letter for letter; --verbose puts them on
# standard error too, and a warning gets there without it.
#   quiet_terminal_test.sh BINARY
set -euo pipefail
binary=$1
data=$(mktemp -d /tmp/ondrivel-data.XXXXXX)
trap 'rm -rf "$data"' EXIT
plain() { env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$binary" --data-dir "$data" "$@"; }

plain play >"$data/out" 2>"$data/err"
if [ -s "$data/err" ]; then
  echo "a plain headless play wrote on standard error:"
  cat "$data/err"
  exit 1
fi
grep -q 'runs headless' "$data/out" || { echo "play did not say it runs headless:"; cat "$data/out"; exit 1; }
for line in 'info: <color=red>Request: </color> 0' 'info: GetAdTexture requested! bannerIndex:1' \
  'info: Filename: ' 'info: LocalName: '; do
  grep -qF "$line" "$data/logs/ondrivel.log" || { echo "the log file lacks '$line'"; exit 1; }
done

plain --verbose play >/dev/null 2>"$data/err"
grep -qxF 'ondrivel: <color=red>Request: </color> 0' "$data/err" ||
  { echo "--verbose did not show the log's info lines:"; cat "$data/err"; exit 1; }

echo '[1, 2]' >"$data/settings.json"
plain --settings "$data/settings.json" play >/dev/null 2>"$data/err"
grep -q 'is not a JSON object' "$data/err" || { echo "a warning did not reach standard error:"; cat "$data/err"; exit 1; }
if grep -q 'Request: ' "$data/err"; then
  echo "the warning came with the info lines:"
  cat "$data/err"
  exit 1
fi
echo "plain headless play: nothing on standard error; $(grep -c ' info: ' "$data/logs/ondrivel.log") info lines in the log"
