#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need,
# asking apt only for what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  # The SVG icon engine: the application icon is an SVG.
  libqt6svg6
  libgtest-dev libgmock-dev libbenchmark-dev
  # Sans faces with Cyrillic that keep the fixed pixel layout (condensed in -extra).
  fonts-dejavu-core fonts-dejavu-extra
  # Real file-system tests: a case-insensitive volume through FUSE.
  exfatprogs exfat-fuse fuse3
  # [window] run-time (the program needs it, not only the tests): Qt's own texts in Russian,
  # qtbase_ru.qm (Yes/No, OK, the edit fields' context menu).
  qt6-translations-l10n
  # [window] test-only: QWindowSystemInterface, to queue input as the window system does.
  qt6-base-private-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
