#!/usr/bin/env bash
# The deployer as a user meets it: the real program under Wine in a fresh prefix whose Start Menu
# lists two fake Illustrator installations. It waits for the window, keeps a picture of it,
# checks both boxes and presses Deploy from the keyboard, then closes the window with its own
# close button and expects exit code 0.
#
#   program_test.sh WINE_RUN DEPLOYER MAKELNK PLUGIN_BUILDS WORK
set -euo pipefail
wine_run=$1 deployer=$2 makelnk=$3 builds=$4 work=$5
here=$(cd "$(dirname "$0")" && pwd)
caption='Tarnis AI aip Deploy'
years=(2020 2021)

# A display of its own: no other test's window can take the keyboard or share the caption.
if [ -z "${TARNIS_OWN_DISPLAY:-}" ]; then
  TARNIS_OWN_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$@"
fi

prefix=$work/prefix
export WINEDEBUG=-all
rm -rf "$work"
mkdir -p "$work"
# The prefix is a copy of more than a gigabyte: only the picture is kept.
# The demo keeps the prefix (TARNIS_KEEP_PREFIX=1) to run the plug-in that was deployed into it.
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
      [ -n "${TARNIS_KEEP_PREFIX:-}" ] || rm -rf "$prefix" "$prefix.lock"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
plugin_file() { echo "$prefix/drive_c/tarnis-fixture/Adobe Illustrator $1/Plug-ins/MyPlugin.aip"; }
# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
  local seconds=$1
  shift
  for ((i = 0; i < seconds * 5; i++)); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# A fresh prefix (Wine's own 64-bit cmd.exe is the quickest program to make it with), the
# installations on its drive C:, and shortcuts to them saved by Wine's shell.
"$wine_run" "$prefix" "$prefix/drive_c/windows/system32/cmd.exe" /c exit
links=()
for year in "${years[@]}"; do
  folder="$prefix/drive_c/tarnis-fixture/Adobe Illustrator $year"
  mkdir -p "$folder/Support Files/Contents/Windows" "$folder/Plug-ins"
  echo "stand-in for Illustrator.exe" >"$folder/Support Files/Contents/Windows/Illustrator.exe"
  links+=("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Adobe Illustrator $year.lnk"
    "C:\\tarnis-fixture\\Adobe Illustrator $year\\Support Files\\Contents\\Windows\\Illustrator.exe")
done
"$wine_run" "$prefix" "$makelnk" "${links[@]}" || fail "makelnk could not save the shortcuts"

# Arguments are accepted and change nothing.
"$wine_run" "$prefix" "$deployer" --ignored "an argument" &
app=$!

find_window() {
  window=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -n 1)
  [ -n "$window" ] || { kill -0 "$app" 2>/dev/null || fail "the deployer ended without a window"; false; }
}
wait_for 900 find_window || fail "no window titled \"$caption\""
echo "window $window: $(xdotool getwindowgeometry "$window" | tr '\n' ' ')"

xdotool windowfocus --sync "$window"
# Tab order: minimise, close, Deploy, then the boxes in Start Menu order.
xdotool key --delay 300 Tab Tab Tab space Tab space
sleep 5
python3 "$here/xshot.py" "$window" "$work/deployer-window.png"
echo "picture: $work/deployer-window.png"

xdotool key --delay 300 shift+Tab shift+Tab space
seen_ok=0
deployed() {
  [ "$(xdotool getwindowname "$window")" = '<font color=green>Deploy OK!' ] && seen_ok=1
  for year in "${years[@]}"; do cmp -s "$builds/$year/MyPlugin.aip" "$(plugin_file "$year")" || return 1; done
  [ "$(xdotool getwindowname "$window")" = "$caption" ]
}
wait_for 600 deployed || fail "the builds were not deployed: $(ls -l "$(plugin_file 2020)" "$(plugin_file 2021)" 2>&1)"
[ "$seen_ok" = 1 ] || fail "the caption never showed the OK status"

# Deploy lost the focus to the first box while it was disabled; back past it to the close button.
xdotool key --delay 300 shift+Tab shift+Tab space
ended() { ! kill -0 "$app" 2>/dev/null; }
wait_for 300 ended || fail "the window did not close"
status=0
wait "$app" || status=$?
[ "$status" = 0 ] || fail "exit code $status"
echo "closed through its window: exit code 0"
