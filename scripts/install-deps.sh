#!/usr/bin/env bash
# Installs every Debian/Ubuntu package needed to build, run and test Vistrel.
set -euo pipefail

SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO="sudo"; fi

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  # texts in other languages: lupdate, lrelease and their CMake functions
  qt6-tools-dev qt6-l10n-tools
  libmpv-dev libasound2-dev libxi-dev libx11-dev zlib1g-dev
  # account passwords in the desktop's secret store
  qtkeychain-qt6-dev
  # run
  qt6-qpa-plugins libxcb-cursor0 libgl1-mesa-dri fonts-liberation libqt6sql6-sqlite
  qt6-translations-l10n
  # logos in WebP; the SVG reader is installed so the tests show it is never used
  qt6-image-formats-plugins libqt6svg6
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev clang
  xvfb xauth openbox xdotool x11-utils imagemagick ffmpeg
  pulseaudio pulseaudio-utils python3 procps
  # a private session bus and the desktop's player client (media keys)
  dbus-daemon dbus-bin playerctl libglib2.0-bin
  # the accessibility bus and registry a screen reader reads the window through
  at-spi2-core
  # a real Wayland session (headless compositor with XWayland) for tests
  weston xwayland qt6-wayland
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# The fuzzers need clang's libFuzzer runtime; its package name differs
# between releases, so it is looked up rather than listed.
fuzz_runtime=""
if ! dpkg-query -W -f='${Status}' libclang-rt-dev 2>/dev/null | grep -q "install ok installed" &&
   ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  fuzz_runtime=libclang-rt-dev
fi

if [ "${#missing[@]}" -gt 0 ] || [ -n "$fuzz_runtime" ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  if [ "${#missing[@]}" -gt 0 ]; then
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
  if [ -n "$fuzz_runtime" ]; then
    $SUDO apt-get install -y -qq --no-install-recommends "$fuzz_runtime" ||
      echo "note: $fuzz_runtime not available; the fuzzers will be skipped" >&2
  fi
fi
