# Front door: `make run` plays the show, `make test` runs every test (also under the sanitizers,
# and the web page in a headless browser).
# Quiet unless asked: V=1 shows every command, every target and the compiler's command lines.
JOBS ?= $(shell nproc)
BUILD ?= build
CMAKE_FLAGS ?=
V ?=

Q := $(if $(V),,@)
# CMake's configure log and its "Built target" lines say nothing when nothing is to be done;
# what is built, warnings and errors still show.
CONFIGURE_QUIET := $(if $(V),,>/dev/null)
CMAKE_QUIET := -DCMAKE_TARGET_MESSAGES=$(if $(V),ON,OFF)
BUILD_VERBOSE := $(if $(V),--verbose)
MAKEFLAGS += --no-print-directory

.PHONY: all deps build run test test-release test-sanitize bench clean web web-single serve test-web

all: build

deps:
	$(Q)scripts/install-deps.sh

build: deps
	$(Q)cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_QUIET) $(CMAKE_FLAGS) $(CONFIGURE_QUIET)
	$(Q)cmake --build $(BUILD) -j $(JOBS) $(BUILD_VERBOSE)

# Its own foreground job: Ctrl-C reaches the program alone, so make ends with its exit status.
run: build
	$(Q)scripts/foreground.sh $(BUILD)/sunrise $(ARGS)

test: test-release test-sanitize test-web

test-release: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	$(Q)cmake --preset sanitize $(CMAKE_QUIET) $(CONFIGURE_QUIET)
	$(Q)cmake --build --preset sanitize -j $(JOBS) $(BUILD_VERBOSE)
	ctest --preset sanitize -j $(JOBS)

bench: build
	$(Q)$(BUILD)/bench/sunrise_bench $(ARGS)

# The web page: the native build renders the soundtrack and makes the data; Emscripten builds the
# program for the browser into build-web/. Debian's emcc needs its Node modules on NODE_PATH.
WEB_BUILD ?= build-web
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs

web: build
	$(Q)cmake --build $(BUILD) --target web_data $(BUILD_VERBOSE)
	@# Configured once (emcmake always names its command); the build reconfigures on changes.
	$(Q)test -f $(WEB_BUILD)/CMakeCache.txt || $(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(WEB_BUILD) \
		-DCMAKE_BUILD_TYPE=Release -DSUNRISE_NATIVE_BUILD=$(abspath $(BUILD)) $(CMAKE_QUIET) \
		$(CONFIGURE_QUIET)
	$(Q)$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) -j $(JOBS) $(BUILD_VERBOSE)

# The page as one self-contained file, build-web/sunrise.html, that plays opened from the disk.
web-single: web
	$(Q)$(EMSCRIPTEN_ENV) cmake --build $(WEB_BUILD) --target single $(BUILD_VERBOSE)

serve: web
	$(Q)node web/serve.js $(WEB_BUILD) $(or $(PORT),8000)

# The page in headless Chromium against the native program (skipped where Chromium cannot start).
test-web: web-single
	SUNRISE_WEB_DIR=$(abspath $(WEB_BUILD)) SUNRISE_PROGRAM=$(abspath $(BUILD))/sunrise \
		SUNRISE_DATA=$(abspath $(BUILD))/data node --test tests/web/

clean:
	rm -rf build build-sanitize $(WEB_BUILD)
