#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages Quillory needs, asking apt only for what is missing:
#   install-deps.sh run        building and running (make run, make install)
#   install-deps.sh test       that, and the tests and benchmarks (make test)
#   install-deps.sh deb        building the package and checking it with lintian (make deb)
#   install-deps.sh deb-check  that, and building it again under other conditions (make deb-check)
# debian/control is the one list of what building needs (its Build-Depends, which apt-get
# build-dep reads; the tests' are marked <!nocheck>) and of what running needs (the package's
# Depends and Recommends). Only the tools that make test and the package checks use beyond
# those are listed here. No package is ever removed for these: if apt would remove one,
# nothing is installed.
set -euo pipefail
cd "$(dirname "$0")/.."

# Tools of the tests and benchmarks that the package build does not run.
test_tools=(
  libbenchmark-dev
  # Real file-system tests: a case-insensitive volume through FUSE. exfat-fuse needs FUSE 2
  # only; fuse3 would replace the fuse package of a desktop that has it.
  exfatprogs exfat-fuse
  # Power cuts: an ext4 volume made on an image file and shut down in the middle of a run.
  e2fsprogs
  # Checks of the installed desktop entry, service menu and AppStream metadata.
  desktop-file-utils appstream
  # QWindowSystemInterface, to queue input as the window system does.
  qt6-base-private-dev
  # The Nautilus extension's test, and the manual page's.
  python3 man-db
)
# Checking the package, and building it again with path, time, umask, locale, time zone and
# host name changed.
deb_tools=(lintian)
deb_check_tools=(reprotest faketime diffoscope-minimal locales-all)

# The packages a field of the binary package names: substitution variables, versions,
# architectures and profiles left out, the first of alternatives taken.
control_packages() {
  awk -v field="$1" '
    /^Package:/ { binary = 1 }
    binary && index($0, field ":") == 1 { listed = 1; print substr($0, length(field) + 2); next }
    listed && /^[ \t]/ { print; next }
    { listed = 0 }' debian/control |
    tr ',' '\n' | sed 's/|.*//; s/([^)]*)//g; s/\[[^]]*\]//g; s/<[^>]*>//g; s/[[:space:]]//g' |
    grep -v -e '^$' -e '^\${' || true
}

mapfile -t runtime < <(control_packages Depends; control_packages Recommends)
case "${1:-test}" in
  run) profile=(-P nocheck) packages=("${runtime[@]}") ;;
  test) profile=() packages=("${runtime[@]}" "${test_tools[@]}") ;;
  deb) profile=() packages=("${deb_tools[@]}") ;;
  deb-check) profile=() packages=("${deb_check_tools[@]}") ;;
  *) echo "usage: $0 [run|test|deb|deb-check]" >&2; exit 2 ;;
esac

# dpkg-dev's own check of debian/control, build-essential included; without dpkg-dev nothing
# is built yet.
build_deps_met() {
  command -v dpkg-checkbuilddeps > /dev/null && dpkg-checkbuilddeps "${profile[@]}" 2> /dev/null
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
build_deps=true
build_deps_met && build_deps=false
[ ${#missing[@]} -eq 0 ] && ! $build_deps && exit 0

echo "Installing:" ${missing[@]+"${missing[@]}"} $($build_deps && echo "the build dependencies of debian/control")
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
# Another apt or dpkg run may hold the lock: wait for it rather than fail.
apt=(apt-get -o DPkg::Lock::Timeout=600 --no-install-recommends --no-remove)
$sudo apt-get -o DPkg::Lock::Timeout=600 update -qq
removed=$(
  { ! $build_deps || apt-get -s --no-install-recommends build-dep "${profile[@]}" ./
    [ ${#missing[@]} -eq 0 ] || apt-get -s --no-install-recommends install "${missing[@]}"; } |
    sed -n 's/^Remv \([^ ]*\).*/\1/p'
)
if [ -n "$removed" ]; then
  echo "Not installing: apt would remove" $removed >&2
  exit 1
fi
if $build_deps; then
  $sudo "${apt[@]}" -y -qq build-dep "${profile[@]}" ./
fi
if [ ${#missing[@]} -gt 0 ]; then
  $sudo "${apt[@]}" -y -qq install "${missing[@]}"
fi
