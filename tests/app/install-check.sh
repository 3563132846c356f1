#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# What `cmake --install` puts under a prefix, and the desktop tools' verdict on it:
#   install-check.sh files BUILD_DIR ROOT VERSION   install into ROOT, compare the file list
#   install-check.sh desktop ROOT                   desktop-file-validate, silent, of the desktop
#                                                   entry and the Dolphin service menu
#   install-check.sh no-folder-type ROOT            the desktop entry declares no folder type
#   install-check.sh metainfo ROOT                  appstreamcli validate --no-net
#   install-check.sh uninstall SCRIPT BUILD_DIR ROOT  make install, then make uninstall
set -euo pipefail

# The tools run with a home of their own.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home XDG_STATE_HOME=$home/state XDG_DATA_HOME=$home/data
export XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache

expected_files='bin/quillory
share/applications/org.example.quillory.desktop
share/doc/quillory/changelog.gz
share/doc/quillory/copyright
share/icons/hicolor/128x128/apps/quillory.png
share/icons/hicolor/16x16/apps/quillory.png
share/icons/hicolor/256x256/apps/quillory.png
share/icons/hicolor/32x32/apps/quillory.png
share/icons/hicolor/48x48/apps/quillory.png
share/icons/hicolor/64x64/apps/quillory.png
share/icons/hicolor/scalable/apps/quillory.svg
share/kio/servicemenus/org.example.quillory.servicemenu.desktop
share/man/man1/quillory.1.gz
share/metainfo/org.example.quillory.metainfo.xml
share/nautilus-python/extensions/quillory.py'

check_files() {
  local build=$1 root=$2 version=$3
  rm -rf "$root"
  cmake --install "$build" --prefix "$root" > /dev/null
  local found
  found=$(cd "$root" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
  if [ "$found" != "$expected_files" ]; then
    echo "installed files differ from the expected ones:"
    diff <(echo "$expected_files") <(echo "$found") || true
    exit 1
  fi
  grep -q "<release version=\"$version\"" "$root/share/metainfo/org.example.quillory.metainfo.xml" ||
    { echo "the metainfo's release is not $version"; exit 1; }
  zcat "$root/share/man/man1/quillory.1.gz" | grep -q "^\.TH QUILLORY 1 .*\"Quillory $version\"" ||
    { echo "the manual page is not of version $version"; exit 1; }
  zcat "$root/share/doc/quillory/changelog.gz" | head -1 | grep -q "^quillory ($version)" ||
    { echo "the changelog does not start with version $version"; exit 1; }
}

check_desktop() {
  local entry report
  for entry in "$1/share/applications/org.example.quillory.desktop" \
    "$1/share/kio/servicemenus/org.example.quillory.servicemenu.desktop"; do
    report=$(desktop-file-validate "$entry" 2>&1) || { echo "$report"; exit 1; }
    [ -z "$report" ] || { echo "desktop-file-validate: $report"; exit 1; }
  done
}

# A program that declares a folder type becomes the folder opener on desktops without an
# explicit default: the file managers' actions are the way in instead.
check_no_folder_type() {
  local entry=$1/share/applications/org.example.quillory.desktop
  [ -f "$entry" ] || { echo "no desktop entry"; exit 1; }
  if grep -E '^MimeType(\[[^]]*\])?=.*inode/' "$entry"; then
    echo "the desktop entry declares a folder type"
    exit 1
  fi
}

# Into a prefix where one folder of the install was there before, and into the same prefix
# staged under a DESTDIR: each uninstall removes what its own install put there and nothing
# else, and in the end only that folder is left, as it was.
check_uninstall() {
  local script=$1 build=$2 root=$3 live stage left installed
  rm -rf "$root"
  live=$root/live
  stage=$root/stage
  mkdir -p "$live/share/applications" "$stage"
  bash "$script" install "$build" "$live" > /dev/null
  DESTDIR=$stage bash "$script" install "$build" "$live" > /dev/null
  [ -x "$live/bin/quillory" ] || { echo "nothing was installed"; exit 1; }
  [ -x "$stage$live/bin/quillory" ] || { echo "nothing was installed under DESTDIR"; exit 1; }
  DESTDIR=$stage bash "$script" uninstall "$build"
  left=$(cd "$stage" && find . -mindepth 1 | LC_ALL=C sort)
  [ -z "$left" ] || { echo "left behind under DESTDIR:"; echo "$left"; exit 1; }
  installed=$(cd "$live" && find . ! -type d | sed 's|^\./||' | LC_ALL=C sort)
  [ "$installed" = "$expected_files" ] ||
    { echo "the uninstall under DESTDIR touched the install without it:"; echo "$installed"; exit 1; }
  bash "$script" uninstall "$build"
  left=$(cd "$live" && find . -mindepth 1 | LC_ALL=C sort)
  [ "$left" = "./share
./share/applications" ] || { echo "left behind:"; echo "$left"; exit 1; }
}

case "$1" in
  files) check_files "$2" "$3" "$4" ;;
  desktop) check_desktop "$2" ;;
  no-folder-type) check_no_folder_type "$2" ;;
  uninstall) check_uninstall "$2" "$3" "$4" ;;
  metainfo) appstreamcli validate --no-net "$2/share/metainfo/org.example.quillory.metainfo.xml" ;;
  *) echo "usage: $0 files|desktop|no-folder-type|metainfo|uninstall ..." >&2; exit 2 ;;
esac
