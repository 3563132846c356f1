# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# Quillory: `make run` builds and starts the program, `make test` builds and runs every test.
BUILD_DIR ?= build
RUN_DIR ?= build-run
ASAN_DIR ?= build-asan
DEB_DIR ?= build-deb
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
# The program alone, optimised, without the tests and the benchmarks, hardened as the
# package is: Debian's hardening flags and those the architecture has beyond them.
include debian/hardening.mk
HARDENING = DEB_BUILD_MAINT_OPTIONS=hardening=+all \
  DEB_CXXFLAGS_MAINT_APPEND="$(QUILLORY_HARDENING_CXXFLAGS)"
RELEASE_FLAGS = -DCMAKE_BUILD_TYPE=Release -DQUILLORY_BUILD_TESTS=OFF -DQUILLORY_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$$($(HARDENING) dpkg-buildflags --get CPPFLAGS) $$($(HARDENING) dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$$($(HARDENING) dpkg-buildflags --get LDFLAGS)"
# Package builds take their times from the last commit, so that two of them are identical.
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)

.PHONY: all deps deps-run deps-deb deps-deb-check configure build run test check-asan bench install uninstall deb \
  deb-check clean format

all: build

deps:
	@bash scripts/install-deps.sh test

deps-run:
	@bash scripts/install-deps.sh run

deps-deb:
	@bash scripts/install-deps.sh deb

deps-deb-check:
	@bash scripts/install-deps.sh deb-check

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Starts in a fresh demo folder of sample photos, never in the checkout.
run: deps-run
	@cmake -S . -B $(RUN_DIR) -G Ninja $(RELEASE_FLAGS) $(CMAKE_FLAGS)
	@cmake --build $(RUN_DIR) -j $(JOBS)
	@bash scripts/make-demo-folder.sh $(RUN_DIR)/demo
	@echo "Quillory starts in $(RUN_DIR)/demo, a folder of sample files made anew at each make run."
	@cd $(RUN_DIR)/demo && ../app/quillory

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# The engine's tests alone, built with AddressSanitizer and UndefinedBehaviorSanitizer (any
# undefined behaviour fails) and the standard library's assertions, in a build folder of its own.
# Leaks are looked for: the kill tests' children die by SIGKILL or _exit, which never check.
SANITIZE = -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
ASAN_FLAGS = -DQUILLORY_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS="$(SANITIZE) -D_GLIBCXX_ASSERTIONS" \
  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE)" -DCMAKE_SHARED_LINKER_FLAGS="$(SANITIZE)" \
  -DQUILLORY_TEST_TIMEOUT=900
check-asan: deps
	@cmake -S . -B $(ASAN_DIR) -G Ninja $(ASAN_FLAGS) $(CMAKE_FLAGS)
	@cmake --build $(ASAN_DIR) -j $(JOBS) --target engine_tests
	@cd $(ASAN_DIR) && ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS) -L '^engine_tests$$'

bench: build
	@cmake --build $(BUILD_DIR) --target run_benchmarks

install: deps-run
	@cmake -S . -B $(RUN_DIR) -G Ninja $(RELEASE_FLAGS) $(CMAKE_FLAGS)
	@cmake --build $(RUN_DIR) -j $(JOBS)
	@bash scripts/install.sh install $(RUN_DIR)

# Removes what make install installed (its manifest), and the folders it made once empty.
uninstall:
	@bash scripts/install.sh uninstall $(RUN_DIR)

# quillory_<version>_<arch>.deb in this folder, built by dpkg-buildpackage from debian/ in a
# copy of the tracked files, and checked by lintian (which fails on errors).
deb: deps-deb
	@bash scripts/build-deb.sh $(DEB_DIR) "$(SOURCE_DATE_EPOCH)" "$(JOBS)"
	@cp $(DEB_DIR)/quillory_*.deb .
	@lintian --info $(DEB_DIR)/quillory_*.deb

# Builds the package twice with reprotest, the second time with the build path, the time, the
# umask, the locale, the time zone and the host name (and more) changed: the two must be
# byte-identical, and diffoscope shows where they are not.
deb-check: deps-deb-check
	@bash scripts/check-reproducible.sh $(DEB_DIR)-check "$(SOURCE_DATE_EPOCH)" "$(JOBS)"

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR) $(RUN_DIR) $(ASAN_DIR) $(DEB_DIR) $(DEB_DIR)-check
