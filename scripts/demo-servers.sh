# Sourced by run.sh and screenshots.sh: local servers for test channels and
# a catalogue, on free ports of 127.0.0.1. Each appends its PID to the
# caller's `pids` array, which the caller stops on exit.

# vistrel_serve_demo DIR LOG: makes the demo channels in DIR unless they are
# there already, serves them as endless live streams and serves a catalogue
# of them; sets demo_base and catalogue_base.
vistrel_serve_demo() {
  local root dir=$1 log=$2
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  mkdir -p "$dir" "$(dirname "$log")"
  if [ ! -f "$dir/.complete" ]; then
    echo "Making demo channels in $dir ..."
    "$root/scripts/make_demo_channels.sh" "$dir" >>"$log" 2>&1 || { echo "demo channels failed, see $log" >&2; return 1; }
  fi
  rm -f "$dir/catalogue.txt"
  exec 4< <(python3 "$root/scripts/live_hls_server.py" --root "$dir" --port 0 --catalogue-out "$dir/catalogue.txt" 2>>"$log")
  pids+=($!)
  local line=""
  read -r -t 30 line <&4 || true
  [ -n "$line" ] || { echo "demo stream server did not start, see $log" >&2; return 1; }
  demo_base="http://127.0.0.1:${line#PORT=}"
  vistrel_serve_catalogue "$dir/catalogue.txt" "$log"
}

# vistrel_serve_folder DIR LOG: serves DIR over HTTP; sets stream_base.
vistrel_serve_folder() {
  python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$1" >"$2" 2>&1 &
  pids+=($!)
  local port=""
  for _ in $(seq 1 100); do
    port=$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$2" | head -1)
    [ -n "$port" ] && break
    sleep 0.05
  done
  stream_base="http://127.0.0.1:$port"
}

# vistrel_serve_catalogue FILE LOG: serves FILE as the catalogue on both
# request paths; sets catalogue_base.
vistrel_serve_catalogue() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  exec 3< <(python3 "$root/scripts/catalogue_server.py" --port 0 --catalogue "$1" 2>>"$2")
  pids+=($!)
  local line
  read -r line <&3
  catalogue_base="http://127.0.0.1:${line#PORT=}"
}

# vistrel_demo_folders BASE: the demo's own settings, data (working folder)
# and caches under BASE, so its channels, last channel and playlists never
# reach the viewer's own start. The sound settings stay the viewer's.
vistrel_demo_folders() {
  local base=$1 real_config=${XDG_CONFIG_HOME:-$HOME/.config} d
  mkdir -p "$base/config" "$base/data" "$base/cache"
  for d in pulse alsa; do
    if [ -e "$real_config/$d" ] && [ ! -e "$base/config/$d" ]; then
      ln -s "$real_config/$d" "$base/config/$d"
    fi
  done
  export XDG_CONFIG_HOME="$base/config" XDG_DATA_HOME="$base/data" XDG_CACHE_HOME="$base/cache"
}
