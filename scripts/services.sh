# Sourced by the test and benchmark scripts: starts a private X server with a
# window manager and a PulseAudio null sink, and stops them by PID on exit.
# Exports DISPLAY, XDG_RUNTIME_DIR and XDG_CONFIG_HOME for what runs after.

VISTREL_SERVICE_DIR=$(mktemp -d /tmp/vistrel-services.XXXXXX)
VISTREL_PIDS=()

vistrel_stop_services() {
  local pid
  for ((i=${#VISTREL_PIDS[@]}-1; i>=0; i--)); do
    pid=${VISTREL_PIDS[$i]}
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${VISTREL_PIDS[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  VISTREL_PIDS=()
  rm -rf "$VISTREL_SERVICE_DIR"
}

vistrel_start_x() {
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X${n}-lock" ] || [ -e "/tmp/.X11-unix/X${n}" ] || break
  done
  Xvfb ":$n" -screen 0 1280x800x24 -nolisten tcp >"$VISTREL_SERVICE_DIR/xvfb.log" 2>&1 &
  VISTREL_PIDS+=($!)
  export DISPLAY=":$n"
  for _ in $(seq 1 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.05
  done
  xdpyinfo >/dev/null 2>&1 || { echo "Xvfb did not start" >&2; cat "$VISTREL_SERVICE_DIR/xvfb.log" >&2; return 1; }
  openbox >"$VISTREL_SERVICE_DIR/openbox.log" 2>&1 &
  VISTREL_PIDS+=($!)
  for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q window && break
    sleep 0.05
  done
  export QT_QPA_PLATFORM=xcb
}

vistrel_start_sound() {
  export XDG_RUNTIME_DIR="$VISTREL_SERVICE_DIR/run" XDG_CONFIG_HOME="$VISTREL_SERVICE_DIR/config"
  mkdir -p "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/alsa"
  chmod 700 "$XDG_RUNTIME_DIR"
  printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$XDG_CONFIG_HOME/alsa/asoundrc"
  pulseaudio --daemonize=no -n --exit-idle-time=-1 --disallow-exit --realtime=no \
    --high-priority=no --load=module-null-sink --load=module-native-protocol-unix \
    --log-target=stderr >"$VISTREL_SERVICE_DIR/pa.log" 2>&1 &
  local pa=$!
  VISTREL_PIDS+=($pa)
  for _ in $(seq 1 200); do
    pactl info >/dev/null 2>&1 && return 0
    kill -0 "$pa" 2>/dev/null || break
    sleep 0.05
  done
  echo "PulseAudio did not start" >&2
  cat "$VISTREL_SERVICE_DIR/pa.log" >&2
  return 1
}
