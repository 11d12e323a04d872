#!/usr/bin/env bash
# Installs every build and test dependency from Debian packages. Idempotent.
set -euo pipefail

PKGS=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  zlib1g-dev libprotobuf-dev protobuf-compiler libjsoncpp-dev
  libcurl4-openssl-dev libtinyxml2-dev libbox2d-dev libssl-dev
  libpng-dev libjpeg-dev libfreetype-dev fonts-wqy-microhei
  libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  libsdl2-dev
  # The layering check run by the tests, and the format check.
  python3 clang-format
  # The window test: a virtual X server, input sent through it, window grabs.
  xvfb xauth xdotool x11-apps
)

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
