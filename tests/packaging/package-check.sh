#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks of the package's own parts, beside what `cmake --install` puts (install-check.sh):
#   package-check.sh flags SOURCE_DIR     each architecture's hardening flags, as debian/rules
#                                         and the Makefile give them
#   package-check.sh manual BUILD_DIR     the manual page reads whole in the C locale and in UTF-8
set -euo pipefail

# The C++ flags a package build for an architecture gets: debian/rules evaluated as
# dpkg-buildpackage would for that host.
package_flags() {
  (cd "$1" && dpkg-architecture -a "$2" -c make -s -f debian/rules \
    --eval 'print-flags: ; @dpkg-buildflags --get CXXFLAGS' print-flags 2> /dev/null)
}

# The flags `make run` and `make install` add to Debian's hardening for an architecture.
makefile_flags() {
  (cd "$1" && dpkg-architecture -a "$2" -c make -s \
    --eval 'print-flags: ; @echo $(QUILLORY_HARDENING_CXXFLAGS)' print-flags 2> /dev/null)
}

# Each flag only where the architecture's gcc has it: aarch64's refuses -fcf-protection.
check_flags() {
  local source=$1 arch flags package expected unexpected flag
  for arch in amd64 arm64 armhf armel i386 ppc64el riscv64 s390x; do
    case $arch in
      amd64) expected="-fstack-clash-protection -fcf-protection" unexpected="-mbranch-protection" ;;
      arm64) expected="-fstack-clash-protection -mbranch-protection=standard" unexpected="-fcf-protection" ;;
      armhf | armel) expected="-fstack-clash-protection" unexpected="-fcf-protection -mbranch-protection" ;;
      *) expected="" unexpected="-fcf-protection -mbranch-protection" ;;
    esac
    package=$(package_flags "$source" $arch)
    for flags in "$package" "$(makefile_flags "$source" $arch)"; do
      for flag in $expected; do
        [[ " $flags " == *" $flag "* ]] || { echo "$arch: $flag missing from: $flags"; exit 1; }
      done
      for flag in $unexpected; do
        [[ " $flags " != *" $flag"* ]] || { echo "$arch: $flag in: $flags"; exit 1; }
      done
    done
    [[ "$package" == *-fstack-protector-strong* ]] ||
      { echo "$arch: Debian's own hardening is missing"; exit 1; }
  done
}

# man as a user in each locale runs it: no warning, and every label there with its meaning.
check_manual() {
  local page=$1/app/quillory.1 out err
  for locale in C C.UTF-8; do
    err=$(LC_ALL=$locale man --warnings -l "$page" 2>&1 > /dev/null)
    [ -z "$err" ] || { echo "man in the $locale locale: $err"; exit 1; }
    out=$(LC_ALL=$locale MANWIDTH=400 man -l "$page" 2> /dev/null | tr -s ' \n' '  ')
    for text in '"Delete the source files"' '"Undo the last rename"' '"Undo the last copy"'; do
      [[ "$out" == *"$text"* || "$out" == *"“${text:1:-1}”"* ]] ||
        { echo "man in the $locale locale: $text is missing"; exit 1; }
    done
  done
  out=$(LC_ALL=C.UTF-8 MANWIDTH=400 man -l "$page" 2> /dev/null | tr -s ' \n' '  ')
  for text in "Удалять исходные файлы (“Delete the source files”)" \
    "Отменить последнее переименование (“Undo the last rename”)" \
    "Отменить последнее копирование (“Undo the last copy”)"; do
    [[ "$out" == *"$text"* ]] || { echo "man in UTF-8: '$text' is missing"; exit 1; }
  done
}

case "$1" in
  flags) check_flags "$2" ;;
  manual) check_manual "$2" ;;
  *) echo "usage: $0 flags|manual DIR" >&2; exit 2 ;;
esac
