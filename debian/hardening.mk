# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# The two hardening flags that bookworm's dpkg-buildflags leaves out, each only where the
# architecture has it: gcc refuses -fcf-protection on aarch64. dpkg 1.22 adds them itself
# (its stackclash and branch features), and then they are left to it. Read by debian/rules
# and the Makefile; each asked once, when first used, so that a Makefile target can first
# install dpkg-dev.
quillory_arch = $(eval quillory_arch := $(or $(DEB_HOST_ARCH),$(shell \
  dpkg-architecture -qDEB_HOST_ARCH 2>/dev/null)))$(quillory_arch)
quillory_dpkg_hardening = $(eval quillory_dpkg_hardening := $(shell \
  dpkg-buildflags --query-features hardening 2>/dev/null | sed -n 's/^Feature: //p'))$(quillory_dpkg_hardening)
quillory_stackclash = $(if $(filter amd64 arm64 armhf armel,$(quillory_arch)),-fstack-clash-protection)
quillory_branch = $(if $(filter amd64,$(quillory_arch)),-fcf-protection,$(if \
  $(filter arm64,$(quillory_arch)),-mbranch-protection=standard))
QUILLORY_HARDENING_CXXFLAGS = $(strip \
  $(if $(filter stackclash,$(quillory_dpkg_hardening)),,$(quillory_stackclash)) \
  $(if $(filter branch,$(quillory_dpkg_hardening)),,$(quillory_branch)))
