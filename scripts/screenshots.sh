#!/usr/bin/env bash
# Takes the pictures in docs/: the program on a private X server, playing a
# live demo channel from the local demo catalogue, in each viewing mode.
# Usage: screenshots.sh [BUILD_DIR]   (default: build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
. "$root/scripts/services.sh"
work=$(mktemp -d /tmp/vistrel-shots.XXXXXX)
pids=()
finish() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; vistrel_stop_services; rm -rf "$work"; }
trap finish EXIT
vistrel_start_x
vistrel_start_sound

. "$root/scripts/demo-servers.sh"
vistrel_serve_demo "$work/demo" "$work/demo.log"
server=$catalogue_base

mkdir -p "$work/home"
cp "$root/assets/progress_bar.gif" "$work/home/"
(cd "$work/home" && exec "$build/vistrel" --primary "$server" --fallback "$server") >"$work/app.log" 2>&1 &
app=$!
pids+=($app)

win=""
for _ in $(seq 1 100); do win=$(xdotool search --onlyvisible --name '^Vistrel$' 2>/dev/null | head -1 || true); [ -n "$win" ] && break; sleep 0.1; done
[ -n "$win" ] || { echo "no window" >&2; exit 1; }
sleep 1.5
shot() { sleep "${2:-1.5}"; import -window root "$root/docs/$1"; echo "docs/$1"; }
# Client-area coordinates (pixels) to screen coordinates.
at() {
  local x y
  x=$(xwininfo -id "$win" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$win" | sed -n 's/.*Absolute upper-left Y: *//p')
  echo $((x + $1)) $((y + $2))
}
click() { xdotool mousemove $(at "$1" "$2") click 1; }
reveal() { for p in "792 200" "793 202" "200 0" "203 0" "200 200" "203 202"; do xdotool mousemove $(at $p); sleep 0.15; done; }

shot update-window.png 0.5
sleep 3
click 600 52            # first channel
shot screenshot.png 3
reveal; click 14 396    # Full Screen
shot mode-fullscreen.png 2
xdotool key Escape
sleep 1.5
reveal; click 14 419    # Always on Top: the panel hides
shot mode-ontop.png 2
reveal; click 14 419    # and back
sleep 1
reveal; click 14 437    # Strip Extras
shot mode-strip.png 2
reveal; click 14 437    # frame back; the panel stays hidden
shot mode-panel-hidden.png 2
click 496 236           # the panel bar brings the channel panel back
sleep 1
kill "$app"
