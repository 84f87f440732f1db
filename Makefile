# Thin wrapper over CMake presets. The two set-up commands of the README:
#   make run    install what is needed, build, start the game
#   make test   install what is needed, build, run every test (both presets when CI is set)
# and, for developers: make build, make bench, make fuzz, make format, make clean; for the
# browser: make web, make serve-web.

JOBS ?= $(shell nproc)

.PHONY: run test build deps bench fuzz format clean

deps:
	@scripts/install-deps

build: deps
	cmake --preset default
	cmake --build --preset default -j $(JOBS)

run: build
	./build/default/Vorlan/vorlan

test: build
	ctest --preset default -j $(JOBS)
ifneq ($(CI),)
	cmake --preset sanitize
	cmake --build --preset sanitize -j $(JOBS)
	ctest --preset sanitize -j $(JOBS)
endif

bench: build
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
	@find $(FORMAT_DIRS) \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format -i

clean:
	rm -rf build

# ---- the browser build ------------------------------------------------------------------------
# make web        builds build/web/ (the page, its script and its WebAssembly module)
# make serve-web  builds it if needed and serves it on http://127.0.0.1:$(WEB_PORT)/
WEB_PORT ?= 8080
.PHONY: web serve-web
web: deps
	cmake --preset default
	JOBS=$(JOBS) scripts/build-web build/default

serve-web: web
	scripts/serve-web --port $(WEB_PORT)
