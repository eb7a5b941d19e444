#!/usr/bin/env bash
# Installs the Debian 12 packages Morvane needs to build, run and test.
# Usage: scripts/install-deps.sh [run|test]
set -euo pipefail
mode=${1:-test}
export DEBIAN_FRONTEND=noninteractive

run_pkgs=(
  build-essential cmake pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools
  qt6-webengine-dev qt6-webengine-dev-tools libqt6svg6-dev
  qt6-l10n-tools qt6-translations-l10n
  libgl-dev libvulkan-dev
  libjpeg62-turbo-dev libuemf-dev libcups2-dev libxcb1-dev libfontconfig-dev libfreetype-dev
  fonts-arphic-uming fonts-noto-cjk fonts-dejavu-core fonts-dejavu-extra
  xvfb xauth iproute2 util-linux
)
test_pkgs=(
  clang clang-format libclang-rt-14-dev libfuzzer-14-dev
  cups cups-client cups-bsd cups-ipp-utils printer-driver-cups-pdf poppler-utils
  python3 x11-utils x11-xserver-utils xdotool imagemagick
  openbox icewm xfwm4 dbus wmctrl at-spi2-core python3-pyatspi
  mutter kwin-x11 kwin-style-breeze xwayland kwin-wayland
  desktop-file-utils appstream dpkg-dev file
  fuse3 libfuse3-dev
)

pkgs=("${run_pkgs[@]}")
[ "$mode" = test ] && pkgs+=("${test_pkgs[@]}")

apt-get -o DPkg::Lock::Timeout=600 update
apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends "${pkgs[@]}"
