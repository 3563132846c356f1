# SPDX-FileCopyrightText: 2026 The Quillory authors <author@example.org>
# SPDX-License-Identifier: GPL-3.0-or-later
# Quillory: `make run` builds and starts the program, `make test` builds and runs every test.
BUILD_DIR ?= build
RUN_DIR ?= build-run
DEB_DIR ?= build-deb
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc)
# The program alone, optimised, without the tests and the benchmarks.
RELEASE_FLAGS = -DCMAKE_BUILD_TYPE=Release -DQUILLORY_BUILD_TESTS=OFF -DQUILLORY_BUILD_BENCH=OFF

.PHONY: all deps deps-run deps-deb configure build run test bench install deb clean format

all: build

deps:
	@bash scripts/install-deps.sh test

deps-run:
	@bash scripts/install-deps.sh run

deps-deb:
	@bash scripts/install-deps.sh deb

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

bench: build
	@cmake --build $(BUILD_DIR) --target run_benchmarks

install: deps-run
	@cmake -S . -B $(RUN_DIR) -G Ninja $(RELEASE_FLAGS) $(CMAKE_FLAGS)
	@cmake --build $(RUN_DIR) -j $(JOBS)
	@cmake --install $(RUN_DIR) --strip

# quillory_<version>_<arch>.deb in this folder, built with Debian's hardening flags and
# checked by lintian (which fails on errors).
deb: deps-deb
	@export DEB_BUILD_MAINT_OPTIONS=hardening=+all; \
	cmake -S . -B $(DEB_DIR) -G Ninja $(RELEASE_FLAGS) -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_CXX_FLAGS="$$(dpkg-buildflags --get CPPFLAGS) $$(dpkg-buildflags --get CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$(dpkg-buildflags --get LDFLAGS)" $(CMAKE_FLAGS)
	@cmake --build $(DEB_DIR) -j $(JOBS)
	@rm -rf $(DEB_DIR)/package
	@cd $(DEB_DIR) && cpack -B package
	@cp $(DEB_DIR)/package/quillory_*.deb .
	@lintian --info $(DEB_DIR)/package/quillory_*.deb

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD_DIR) $(RUN_DIR) $(DEB_DIR)
