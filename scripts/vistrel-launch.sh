#!/bin/sh
# Starts Vistrel in the per-user working folder, where it keeps its
# catalogue ("uninit.dll") and finds its progress picture; seeds both on
# first start.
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
# An empty catalogue, as an installer leaves it: without one the first run
# greets a new user with the broken-install message and two dead channels.
if [ ! -e "$data/uninit.dll" ]; then
  printf '\r\n' >"$data/uninit.dll"
fi
# Relative file names on the command line are read from where it was typed.
VISTREL_START_DIR=$(pwd)
export VISTREL_START_DIR
cd "$data"
exec "$bin" "$@"
