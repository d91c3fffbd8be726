#!/usr/bin/env bash
# Installs the build into a fresh prefix, checks the desktop files are valid, and flies level 1
# with the installed binary from / so it must find its missions through its own prefix.
#   install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d /tmp/ondrivel-install.XXXXXX)
data=$(mktemp -d /tmp/ondrivel-data.XXXXXX)
trap 'rm -rf "$prefix" "$data"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/ondrivel share/ondrivel/missions/level01.json share/ondrivel/missions/level20.json \
  share/applications/ondrivel.desktop share/metainfo/io.github.ondrivel.Ondrivel.metainfo.xml \
  share/icons/hicolor/48x48/apps/ondrivel.png share/icons/hicolor/256x256/apps/ondrivel.png \
  share/man/man6/ondrivel.6 share/doc/ondrivel/LICENSE; do
  [ -s "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

desktop-file-validate "$prefix/share/applications/ondrivel.desktop"
appstreamcli validate --no-net --explain "$prefix/share/metainfo/io.github.ondrivel.Ondrivel.metainfo.xml"
# The man page is the --help text: the command list must be in it.
grep -q 'sim \\-\\-level N' "$prefix/share/man/man6/ondrivel.6" || { echo "man page lacks the commands"; exit 1; }
# and each command's own help, options included.
grep -q '^\.SS sim$' "$prefix/share/man/man6/ondrivel.6" && grep -q '\\-\\-bot' "$prefix/share/man/man6/ondrivel.6" ||
  { echo "man page lacks the commands' own help"; exit 1; }

out=$(cd / && env -u ONDRIVEL_ASSETS "$prefix/bin/ondrivel" --data-dir "$data" sim --level 1 --bot)
echo "$out" | tail -n 3
echo "$out" | grep -qx 't=[0-9.]* unlocked 2' || { echo "the installed game did not win level 1"; exit 1; }
# SDL is opened by its soname when the window path starts, wherever the game is installed:
# without a display the installed game must get as far as finding none.
window=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u ONDRIVEL_ASSETS \
  "$prefix/bin/ondrivel" --data-dir "$data" play --bench 2>&1 || true)
if ! grep -q 'no display to draw on' <<<"$window" || grep -q 'cannot load' <<<"$window"; then
  echo "the installed game's window path did not start:"
  echo "$window"
  exit 1
fi
