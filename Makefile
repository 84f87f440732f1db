# Thin wrapper over CMake presets. The two set-up commands of the README:
#   make run    install what building and playing need, build the game, start it
#   make test   install that and the test tools, build everything, run every test (both presets
#               when CI is set)
# and, for developers: make build, make bench, make fuzz, make format, make clean; for the
# browser: make web, make serve-web; for installing: make install, make package; for CI's
# fuzzing and ThreadSanitizer runs: make fuzz-ci, make tsan (see the end). Each target installs
# the packages of its own group (scripts/install-deps says which).

JOBS ?= $(shell nproc)

.PHONY: run test build deps test-deps bench fuzz format clean

deps:
	@scripts/install-deps

test-deps:
	@scripts/install-deps --test

# Without the test tools (after `make run` alone) the build leaves out the tests and the
# benchmarks, and says so.
build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: deps
	cmake --preset default
	cmake --build --preset default --target vorlan -j $(JOBS)
	./build/default/Vorlan/vorlan

test: test-deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	ctest --preset default -j $(JOBS)
ifneq ($(CI),)
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)
endif

bench: test-deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	@for b in build/default/bench/*Bench; do echo "== $$b"; $$b; done
	@for s in bench/*.sh; do [ -x "$$s" ] && { echo "== $$s"; $$s build/default/Vorlan/vorlan; }; done; true

fuzz:
	@scripts/install-deps --fuzz
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	@echo "fuzz targets are in build/fuzz/fuzz/; run one with a corpus folder, e.g."
	@echo "  build/fuzz/fuzz/ResourceFileFuzz -max_total_time=300 fuzz/corpus/ResourceFile"

# One style for every C++ source (.clang-format at the top).
FORMAT_DIRS = VorlanCore Vorlan tests bench fuzz tools
format:
	@scripts/install-deps --format
	@find $(FORMAT_DIRS) \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

clean:
	rm -rf build

# ---- the browser build ------------------------------------------------------------------------
# make web        builds build/web/ (the page, its script and its WebAssembly module)
# make serve-web  builds it if needed and serves it on http://127.0.0.1:$(WEB_PORT)/
WEB_PORT ?= 8080
.PHONY: web serve-web
web:
	@scripts/install-deps --web
	cmake --preset default
	JOBS=$(JOBS) scripts/build-web build/default

serve-web: web
	scripts/serve-web --port $(WEB_PORT)

# ---- installing and packaging --------------------------------------------------------------------
# make install   builds the program and installs it with its menu entry, icons, metadata, manual
#                page and licences under PREFIX (default /usr/local); DESTDIR, when set, is put
#                before every installed path, for staging.
# make package   builds vorlan_<version>_<arch>.deb in this folder (in build/package: the default
#                build's optimisation, hardened with Debian's build flags, the debug information
#                stripped from the package; the program in /usr/games, where Debian keeps
#                games); then `sudo apt install ./vorlan_*.deb`.

PREFIX ?= /usr/local

.PHONY: install package

install: deps
	cmake --preset default
	cmake --build --preset default --target vorlan packaging-data -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install build/default --prefix "$(PREFIX)"

# Debian's flags with every hardening feature, given on each configure so that a change holds.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get

package:
	@scripts/install-deps --package
	cmake --preset package \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CXXFLAGS) $$($(DEB_FLAGS) CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)"
	cmake --build --preset package -j $(JOBS)
	cpack --preset package
	rm -f vorlan_*.deb
	cp build/package/vorlan_*.deb .

# ---- fuzzing and ThreadSanitizer, as CI runs them -----------------------------------------------
# make fuzz-ci  builds the fuzz targets, replays every corpus under fuzz/corpus/ and fuzzes each
#               target for FUZZ_SECONDS (scripts/fuzz-ci)
# make tsan     builds the threaded code and its tests with ThreadSanitizer (preset "tsan") and
#               runs them; a reported race fails the run
FUZZ_SECONDS ?= 20
.PHONY: fuzz-ci tsan
fuzz-ci: fuzz
	scripts/fuzz-ci build/fuzz $(FUZZ_SECONDS)

tsan: test-deps
	cmake --preset tsan
	cmake --build --preset tsan -j $(JOBS)
	ctest --preset tsan -j $(JOBS)
