#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# make install and make uninstall for a configured, built folder:
#   install.sh install BUILD_DIR [PREFIX]  installs, and records the folders the install made
#   install.sh uninstall BUILD_DIR         removes what the manifest lists, then those folders
# The folders are learnt from a trial install into a staging root: those not there before
# are ours, and go once empty; folders that were there before stay, even when empty.
set -euo pipefail

mode=$1
build=$(cd "$2" && pwd)
manifest=$build/install_manifest.txt
folders=$build/install_folders.txt

case "$mode" in
  install)
    prefix=${3:-$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")}
    stage=$(mktemp -d)
    trap 'rm -rf "$stage"' EXIT
    DESTDIR=$stage cmake --install "$build" --prefix "$prefix" > /dev/null
    # A second install keeps what the first one recorded.
    {
      [ ! -f "$folders" ] || cat "$folders"
      (cd "$stage" && find ".$prefix" -mindepth 1 -type d | sed 's|^\.||') |
        while read -r folder; do [ -e "$folder" ] || echo "$folder"; done
    } | LC_ALL=C sort -ru > "$folders.new"
    mv "$folders.new" "$folders"
    cmake --install "$build" --prefix "$prefix" --strip
    ;;
  uninstall)
    [ -f "$manifest" ] || { echo "nothing was installed from $build" >&2; exit 1; }
    while read -r file || [ -n "$file" ]; do
      [ -z "$file" ] || rm -f -- "$file"
    done < "$manifest"
    # Deepest first; a folder that holds anything else stays.
    if [ -f "$folders" ]; then
      while read -r folder; do
        rmdir -- "$folder" 2> /dev/null || true
      done < "$folders"
    fi
    rm -f "$manifest" "$folders"
    ;;
  *) echo "usage: $0 install|uninstall BUILD_DIR" >&2; exit 2 ;;
esac
