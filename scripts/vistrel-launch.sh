#!/bin/sh
# Starts Vistrel in the per-user working folder, where it keeps its
# catalogue ("uninit.dll") and finds its progress picture.
set -e
here=$(cd "$(dirname "$0")" && pwd)
bin="${VISTREL_BIN:-$here/vistrel}"
data="${XDG_DATA_HOME:-$HOME/.local/share}/vistrel"
mkdir -p "$data"
if [ ! -f "$data/progress_bar.gif" ]; then
  for gif in "$here/progress_bar.gif" "$here/../share/vistrel/progress_bar.gif" "$here/../assets/progress_bar.gif"; do
    if [ -f "$gif" ]; then cp "$gif" "$data/progress_bar.gif"; break; fi
  done
fi
cd "$data"
exec "$bin" "$@"
