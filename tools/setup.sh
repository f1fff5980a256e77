#!/usr/bin/env bash
# Installs the Debian packages samerti needs to build, run and test. Safe to run again: packages
# already present are left alone, and apt-get is only asked when something is missing.
#
#     tools/setup.sh [fuzz | screenshots]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git zip unzip
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libpugixml-dev libcli11-dev libzip-dev libcurl4-openssl-dev
  libbullet-dev librecast-dev
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev libharfbuzz-dev libfontconfig-dev libpng-dev libstb-dev
  libopenal-dev libvorbis-dev
  libpocketsphinx-dev libsphinxbase-dev pocketsphinx-en-us
  fonts-hosny-amiri fonts-dejavu-core
  espeak-ng sox xvfb xauth libgl1-mesa-dri xdg-utils locales python3
  appstream  # validates the AppStream page of the install target (tests/install)
)

# npm fetches the registry's vosk package, whose libvosk.so one driver test loads. A machine
# whose Node.js brings its own npm (not Debian's package) already has it: asking apt-get for
# Debian's npm there conflicts with that Node.js.
command -v npm >/dev/null 2>&1 || packages+=(npm)

# `setup.sh fuzz` adds the compiler of the fuzz targets (tools/fuzz.sh): clang and its
# libFuzzer and sanitizer run-times. The game and its tests build with GCC and need neither.
if [ "${1:-}" = fuzz ]; then
  packages+=(clang libclang-rt-dev)
fi

# `setup.sh screenshots` adds what tools/screenshots.sh shrinks the README's pictures with.
if [ "${1:-}" = screenshots ]; then
  packages+=(pngquant)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "setup: installing ${missing[*]}"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The save file's tests read it back under a comma-decimal locale (Indonesian writes 1,5).
if ! locale -a 2>/dev/null | grep -qi '^id_ID\.utf-\?8$'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo sed -i 's/^# *\(id_ID.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^id_ID.UTF-8 UTF-8' /etc/locale.gen || echo 'id_ID.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  $sudo locale-gen >/dev/null
fi
