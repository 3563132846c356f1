#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# smoke-run.sh QUILLORY PLUGIN_PATH: the program as a user starts it on a folder, headless.
# QUILLORY starts with the offscreen platform on a temporary folder of a dozen files named as
# a camera names its photos, with a home of its own; the driver plugin (driver/, found in
# PLUGIN_PATH/generic) types the prefix "trip_" and presses the start button. The folder must
# then hold trip_01.jpg to trip_12.jpg, each with the content of the photo it was.
set -euo pipefail

quillory=$1
plugins=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_STATE_HOME=$work/home/state XDG_DATA_HOME=$work/home/data
export XDG_CONFIG_HOME=$work/home/config XDG_CACHE_HOME=$work/home/cache
export XDG_RUNTIME_DIR=$work/runtime
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME" "$work/photos"
mkdir -m 700 "$XDG_RUNTIME_DIR"
for n in $(seq 1 12); do
  printf 'photo %d\n' "$n" > "$work/photos/$(printf 'DSC_%04d.JPG' "$n")"
done

QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=$plugins QT_QPA_GENERIC_PLUGINS=quillorydriver:trip_ \
  timeout 120 "$quillory" "$work/photos" || { echo "quillory ended with exit code $?"; exit 1; }

expected=$(for n in $(seq 1 12); do printf 'trip_%02d.jpg\n' "$n"; done)
found=$(cd "$work/photos" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort)
if [ "$found" != "$expected" ]; then
  echo "the folder holds other names than trip_01.jpg to trip_12.jpg:"
  diff <(echo "$expected") <(echo "$found") || true
  exit 1
fi
for n in $(seq 1 12); do
  content=$(cat "$work/photos/$(printf 'trip_%02d.jpg' "$n")")
  [ "$content" = "photo $n" ] || { echo "trip_$n holds '$content'"; exit 1; }
done
echo "quillory renamed DSC_0001.JPG to DSC_0012.JPG to trip_01.jpg to trip_12.jpg"
