# Sourced by run.sh and screenshots.sh: local servers for test channels and
# a catalogue, on free ports of 127.0.0.1. Each appends its PID to the
# caller's `pids` array, which the caller stops on exit.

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
