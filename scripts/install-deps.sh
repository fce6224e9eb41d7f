#!/usr/bin/env bash
# Installs every Debian/Ubuntu package needed to build, run and test Vistrel.
set -euo pipefail

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libmpv-dev libasound2-dev libxi-dev libx11-dev
  # run
  qt6-qpa-plugins libxcb-cursor0 libgl1-mesa-dri fonts-liberation
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang
  xvfb xauth openbox xdotool x11-utils imagemagick ffmpeg
  pulseaudio pulseaudio-utils python3 procps
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
