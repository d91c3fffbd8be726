#!/usr/bin/env bash
# Installs a build into a staging folder (DESTDIR under its configured prefix, as a package
# does), checks the desktop files are valid and where menus look, and flies level 1 with the
# staged binary from / with no environment, so it must find its missions through its own
# install folders.
#   install_test.sh BUILD_DIR [BINDIR DATADIR]
# BINDIR and DATADIR are the ones the build was configured with (default bin and share); with
# games and share/games it is the layout of Debian's games.
set -euo pipefail
build=$1
bindir=${2:-bin}
datadir=${3:-share}
stage=$(mktemp -d /tmp/ondrivel-install.XXXXXX)
data=$(mktemp -d /tmp/ondrivel-data.XXXXXX)
trap 'rm -rf "$stage" "$data"' EXIT
id=io.github.ondrivel.ondrivel

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")
DESTDIR=$stage cmake --install "$build" >/dev/null
root=$stage$prefix

for f in "$bindir/ondrivel" "$datadir/ondrivel/missions/level01.json" "$datadir/ondrivel/missions/level20.json" \
  "$datadir/ondrivel/fonts/LICENSE" \
  "share/applications/$id.desktop" "share/metainfo/$id.metainfo.xml" \
  share/icons/hicolor/16x16/apps/ondrivel.png share/icons/hicolor/48x48/apps/ondrivel.png \
  share/icons/hicolor/256x256/apps/ondrivel.png share/icons/hicolor/scalable/apps/ondrivel.svg \
  share/man/man6/ondrivel.6 share/doc/ondrivel/LICENSE; do
  [ -s "$root/$f" ] || { echo "not installed: $prefix/$f"; exit 1; }
done
# Nothing of the desktop's lands where no menu looks.
if [ "$datadir" != share ] && [ -e "$root/$datadir/applications" ]; then
  echo "the .desktop went to $prefix/$datadir/applications"
  exit 1
fi

desktop-file-validate "$root/share/applications/$id.desktop"
appstreamcli validate --no-net --pedantic --explain "$root/share/metainfo/$id.metainfo.xml"
# The man page names this install's data folder, not a placeholder.
grep -qF "$prefix/$datadir/ondrivel" "$root/share/man/man6/ondrivel.6" ||
  { echo "the man page does not name $prefix/$datadir/ondrivel:"; grep -A1 '^\.SH FILES' "$root/share/man/man6/ondrivel.6"; exit 1; }
if grep -q '@ONDRIVEL_\|<prefix>' "$root/share/man/man6/ondrivel.6"; then
  echo "the man page keeps a placeholder"
  exit 1
fi

out=$(cd / && env -i "$root/$bindir/ondrivel" --data-dir "$data" sim --level 1 --bot)
echo "$out" | tail -n 3
echo "$out" | grep -qx 't=[0-9.]* unlocked 2' || { echo "the installed game did not win level 1"; exit 1; }
# SDL is linked by its soname wherever the game is installed: without a display the staged
# game must get as far as finding none.
window=$(cd / && env -i "$root/$bindir/ondrivel" --data-dir "$data" play --bench 2>&1 || true)
if ! grep -q 'no display to draw on' <<<"$window"; then
  echo "the installed game's window path did not start:"
  echo "$window"
  exit 1
fi
