#!/usr/bin/env bash
# Installs what Vistrel needs, builds it in Release and starts it in the
# per-user working folder. Without catalogue servers configured
# (VISTREL_PRIMARY / --primary), it first starts a local demo: two dozen
# generated channels in five countries, looping as live streams, and a
# catalogue server listing them, so there is something to watch.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

"$root/scripts/install-deps.sh"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVISTREL_BUILD_TESTS=OFF -DVISTREL_BUILD_BENCH=OFF >/dev/null
cmake --build build-release -j"$(nproc 2>/dev/null || echo 2)"

pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

if [ -z "${VISTREL_PRIMARY:-}" ] && [[ " $* " != *" --primary"* ]]; then
  demo_base="${XDG_CACHE_HOME:-$HOME/.cache}/vistrel-demo"
  demo="$demo_base/live"
  . "$root/scripts/demo-servers.sh"
  vistrel_serve_demo "$demo" "$demo.log"
  # A separate profile: the viewer's own next start never lists the demo.
  vistrel_demo_folders "$demo_base/profile"
  export VISTREL_PRIMARY=$catalogue_base
  export VISTREL_FALLBACK="$VISTREL_PRIMARY"
  echo "Demo catalogue server at $VISTREL_PRIMARY"
fi

"$root/build-release/vistrel-launch" "$@"
