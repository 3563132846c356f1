#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# make install and make uninstall for a configured, built folder, staged under $DESTDIR when
# it is set, as GNU programs do:
#   install.sh install BUILD_DIR [PREFIX]  installs, and records the files and the folders the
#                                          install made
#   install.sh uninstall BUILD_DIR         removes the recorded files, then those folders
# Each DESTDIR (none being the live system) has a record of its own in BUILD_DIR, holding the
# paths as installed, DESTDIR included: an uninstall removes what the install under the same
# DESTDIR put there, and nothing outside it. The folders are learnt from a trial install into
# a staging folder: those not there before are ours, and go once empty; folders that were
# there before stay, even when empty.
set -euo pipefail

mode=$1
build=$(cd "$2" && pwd)
# DESTDIR as cmake takes it: relative to the current folder; "/" is no staging.
root=${DESTDIR:-}
if [ -n "$root" ]; then
  root=$(realpath -m -- "$root")
  [ "$root" != / ] || root=""
fi
records=$build/install-records/$(printf '%s' "${root:-/}" | sha256sum | cut -c1-16)
where=${root:+" under DESTDIR $root"}

case "$mode" in
  install)
    prefix=${3:-$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")}
    stage=$(mktemp -d)
    trap 'rm -rf "$stage"' EXIT
    DESTDIR=$stage cmake --install "$build" --prefix "$prefix" > /dev/null
    mkdir -p "$records"
    # A second install keeps what the first one recorded.
    {
      [ ! -f "$records/folders" ] || cat "$records/folders"
      (cd "$stage" && find . -mindepth 1 -type d | sed 's|^\.||') |
        while read -r folder; do [ -e "$root$folder" ] || echo "$root$folder"; done
    } | LC_ALL=C sort -ru > "$records/folders.new"
    mv "$records/folders.new" "$records/folders"
    DESTDIR=$root cmake --install "$build" --prefix "$prefix" --strip
    # cmake's manifest leaves DESTDIR out.
    {
      [ ! -f "$records/files" ] || cat "$records/files"
      while read -r file || [ -n "$file" ]; do
        [ -z "$file" ] || printf '%s\n' "$root$file"
      done < "$build/install_manifest.txt"
    } | LC_ALL=C sort -u > "$records/files.new"
    mv "$records/files.new" "$records/files"
    ;;
  uninstall)
    [ -f "$records/files" ] || { echo "nothing was installed from $build$where" >&2; exit 1; }
    while read -r file; do
      rm -f -- "$file"
    done < "$records/files"
    # Deepest first; a folder that holds anything else stays.
    if [ -f "$records/folders" ]; then
      while read -r folder; do
        rmdir -- "$folder" 2> /dev/null || true
      done < "$records/folders"
    fi
    rm -rf "$records"
    rmdir "$build/install-records" 2> /dev/null || true
    ;;
  *) echo "usage: $0 install|uninstall BUILD_DIR [PREFIX]" >&2; exit 2 ;;
esac
