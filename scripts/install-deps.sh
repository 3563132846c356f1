#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Quillory needs, asking apt only for what is missing:
#   install-deps.sh run    building and running (make run, make install)
#   install-deps.sh test   that, and the tests and benchmarks (make test)
#   install-deps.sh deb    that of run, and building and checking the package (make deb)
# No package is ever removed for these: if apt would remove one, nothing is installed.
set -euo pipefail

# Building and running.
run_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  # The help window's taskbar state, set on Qt's own X11 connection.
  libxcb1-dev
  # Collation keys as bytes from the collator Qt itself uses.
  libicu-dev
  # The SVG icon engine: the application icon is an SVG.
  libqt6svg6
  # Sans faces with Cyrillic that keep the fixed pixel layout (condensed in -extra).
  fonts-dejavu-core fonts-dejavu-extra
  # Glyphs for the symbols that stand for control characters in names (U+2400 to U+2421).
  fonts-symbola
  # The Russian texts of Qt's own dialogs.
  qt6-translations-l10n
  # The PNG icons, rendered from the SVG at build time.
  librsvg2-bin
)

# Tests and benchmarks only.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev
  # Real file-system tests: a case-insensitive volume through FUSE. exfat-fuse needs FUSE 2
  # only; fuse3 would replace the fuse package of a desktop that has it.
  exfatprogs exfat-fuse
  # Power cuts: an ext4 volume made on an image file and shut down in the middle of a run.
  e2fsprogs
  # Checks of the installed desktop entry and AppStream metadata.
  desktop-file-utils appstream
  # QWindowSystemInterface, to queue input as the window system does.
  qt6-base-private-dev
)

# Building the Debian package from debian/ and checking it with lintian.
deb_packages=(debhelper dpkg-dev file lintian)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  deb) packages=("${run_packages[@]}" "${deb_packages[@]}") ;;
  *) echo "usage: $0 [run|test|deb]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another apt or dpkg run may hold the lock: wait for it rather than fail.
lock=(-o DPkg::Lock::Timeout=600)
$sudo apt-get "${lock[@]}" update -qq
removed=$(apt-get install -s --no-install-recommends "${missing[@]}" | sed -n 's/^Remv \([^ ]*\).*/\1/p')
if [ -n "$removed" ]; then
  echo "Not installing: apt would remove" $removed >&2
  exit 1
fi
$sudo apt-get "${lock[@]}" install -y -qq --no-install-recommends --no-remove "${missing[@]}"
