#!/usr/bin/env bash
# Installs every system package the build and the tests use, from Debian.
# Idempotent: when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev
  clang-format  # the native code's layout, checked by scripts/test.sh
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libkissfft-dev dpf-source
  libfftw3-dev  # benchmarks only: the mip chain measured against FFTW's plans
  emscripten
  chromium
  sox espeak-ng
  xvfb xauth libwebkit2gtk-4.1-dev libgtk-3-dev libx11-dev libxtst-dev
  libgtk2.0-0   # a host process with GTK 2 in it, for the editor's tests
  unicode-data  # the database tools/unicode_classes makes the typed-value character classes from
  python3       # runs tools/unicode_classes and tools/synth_settings
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

command -v node >/dev/null || missing+=(nodejs)
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
