#!/usr/bin/env bash
# Takes the pictures in docs/: the program on a private X server, playing a
# live demo channel from the local demo catalogue, in each viewing mode, and
# with a programme guide made up for the demo channels (a local file).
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

# Data and caches (the guide database) of this run only.
export XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

# A guide for the demo channels, matched by their names: invented programmes
# from a few hours ago to two days ahead, times in UTC.
python3 - "$work/demo/channels.tsv" >"$work/guide.xml" <<'PY'
import sys, time
from xml.sax.saxutils import escape

themes = {
    "News": ["Morning Bulletin", "The Quay Report", "World at Noon", "Market Watch", "Evening News", "Late Desk"],
    "Sport": ["Match Day Live", "Goals of the Week", "Ski Jump Special", "Track and Field", "Sport Tonight", "Extra Time"],
    "Documentary": ["Wild Coastlines", "The Glacier Diaries", "Secret Forests", "Island of Birds", "Rivers of Stone"],
    "Children": ["Paper Boats", "The Little Lighthouse", "Cloud Friends", "Puzzle Town", "Bedtime Tales"],
    "Music": ["Morning Mix", "Studio Session", "Top Twenty Countdown", "Live from the Hall", "Night Grooves"],
    "Film": ["The Long Harbour", "Classic Matinee", "Shorts Corner", "Northern Road", "Director's Cut"],
    "Weather": ["Weather Now", "Farm Forecast", "Storm Watch", "Weekend Outlook"],
    "Comedy": ["Laugh Lines", "Stand-up Hour", "The Sitcom Club", "Improv Night"],
    "Business": ["Opening Bell", "Company Hour", "Trade Winds", "Closing Bell"],
    "Cooking": ["Lakeside Kitchen", "Bread and Butter", "Fish on Friday", "Sweet Course"],
    "Entertainment": ["Breakfast Show", "Quiz Time", "Travel Stories", "Talk of the Town", "Late Show"],
}
words = [("News", "News"), ("Sport", "Sport"), ("Deportes", "Sport"), ("Docs", "Documentary"),
         ("Nature", "Documentary"), ("Outdoors", "Documentary"), ("Kids", "Children"), ("Music", "Music"),
         ("Cine", "Film"), ("Weather", "Weather"), ("Comedy", "Comedy"), ("Business", "Business"),
         ("Cooking", "Cooking")]
minutes = [30, 60, 45, 90, 60, 30, 120]

def stamp(t):
    return time.strftime("%Y%m%d%H%M%S +0000", time.gmtime(t))

out = ['<?xml version="1.0" encoding="UTF-8"?>', '<tv generator-info-name="vistrel screenshots">']
channels = [line.rstrip("\n").split("\t") for line in open(sys.argv[1], encoding="utf-8") if line.strip()]
for cid, title, *_ in channels:
    out.append('<channel id="%s.demo"><display-name>%s</display-name></channel>' % (cid, escape(title)))
now = int(time.time())
for n, (cid, title, *_) in enumerate(channels):
    theme = next((t for w, t in words if w in title), "Entertainment")
    shows = themes[theme]
    t = now - now % 3600 - 4 * 3600
    k = n
    while t < now + 48 * 3600:
        length = minutes[k % len(minutes)] * 60
        show = shows[k % len(shows)]
        sub = "<sub-title>Episode %d</sub-title>" % (k % 12 + 1) if k % 3 == 0 else ""
        desc = "%s on %s. A programme invented for the demo guide." % (show, title)
        out.append('<programme start="%s" stop="%s" channel="%s.demo"><title>%s</title>%s<desc>%s</desc>'
                   '<category>%s</category></programme>'
                   % (stamp(t), stamp(t + length), cid, escape(show), sub, escape(desc), theme))
        t += length
        k += 1
out.append("</tv>")
print("\n".join(out))
PY

mkdir -p "$work/home"
cp "$root/assets/progress_bar.gif" "$work/home/"
(cd "$work/home" && exec "$build/vistrel" --primary "$server" --fallback "$server" --guide "$work/guide.xml") >"$work/app.log" 2>&1 &
app=$!
pids+=($app)

win=""
for _ in $(seq 1 100); do win=$(xdotool search --onlyvisible --name '^Vistrel$' 2>/dev/null | head -1 || true); [ -n "$win" ] && break; sleep 0.1; done
[ -n "$win" ] || { echo "no window" >&2; exit 1; }
sleep 1.5
shot() { sleep "${2:-1.5}"; import -window root "$root/docs/$1"; echo "docs/$1"; }
# One window with its frame.
shot_window() { sleep "${3:-1.5}"; import -frame -window "$2" "$root/docs/$1"; echo "docs/$1"; }
# Client-area coordinates (pixels) to screen coordinates; of the main window
# unless a third argument names another.
at() {
  local x y
  x=$(xwininfo -id "${3:-$win}" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "${3:-$win}" | sed -n 's/.*Absolute upper-left Y: *//p')
  echo $((x + $1)) $((y + $2))
}
click() { xdotool mousemove $(at "$1" "$2" "${3:-$win}") click 1; }
reveal() { for p in "792 200" "793 202" "200 0" "203 0" "200 200" "203 202"; do xdotool mousemove $(at $p); sleep 0.15; done; }

shot update-window.png 0.5
sleep 3
click 600 52            # first channel
shot screenshot.png 5   # after the channel's banner
xdotool key i           # the channel's name, now and next over the picture
shot_window guide-banner.png "$win" 1
xdotool key g
gwin=""
for _ in $(seq 1 50); do gwin=$(xdotool search --onlyvisible --name '^Guide$' 2>/dev/null | head -1 || true); [ -n "$gwin" ] && break; sleep 0.1; done
[ -n "$gwin" ] || { echo "no guide window" >&2; exit 1; }
sleep 1
click 340 78 "$gwin"    # the next programme: its description, the running one still tinted
shot_window guide-window.png "$gwin" 1
xdotool key alt+F4      # the window manager closes the guide window
sleep 1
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
