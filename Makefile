# Front door: `make run` plays the show, `make test` runs every test (release, under the
# sanitizers, and the web page in a headless browser) and ends with one summary; `make install`
# and `make deb` install the program.
# Quiet unless asked: V=1 shows every command, every target and the compiler's command lines.
JOBS ?= $(shell nproc)
BUILD ?= build
WEB_BUILD ?= build-web
CMAKE_FLAGS ?=
V ?=
PREFIX ?= /usr/local
DESTDIR ?=
# Where test-release, test-sanitize and test-web leave their results (make test reads them).
RESULTS ?=

Q := $(if $(V),,@)
# CMake's configure log and its "Built target" lines say nothing when nothing is to be done;
# what is built, warnings and errors still show.
CONFIGURE_QUIET := $(if $(V),,>/dev/null)
CMAKE_QUIET := -DCMAKE_TARGET_MESSAGES=$(if $(V),ON,OFF)
BUILD_VERBOSE := $(if $(V),--verbose)
CONFIGURE := cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_QUIET) $(CMAKE_FLAGS)
# No test may wait for a terminal: the tests give the program their own stdin, and the runs
# have none to give.
NO_INPUT := </dev/null
MAKEFLAGS += --no-print-directory
# One step at a time (package installs must not run side by side); the builds run JOBS jobs.
.NOTPARALLEL:

.PHONY: all deps deps-test deps-web deps-deb program build run test test-release test-sanitize \
	bench clean web web-single serve test-web install uninstall deb

all: build

# The packages each part needs (scripts/install-deps.sh): the program alone, or more.
deps:
	$(Q)scripts/install-deps.sh run
deps-test:
	$(Q)scripts/install-deps.sh test
deps-web:
	$(Q)scripts/install-deps.sh web
deps-deb:
	$(Q)scripts/install-deps.sh deb

# The program and its data, nothing more: what the show needs.
program: deps
	$(Q)$(CONFIGURE) $(CONFIGURE_QUIET)
	$(Q)cmake --build $(BUILD) -j $(JOBS) --target sunrise data $(BUILD_VERBOSE)

# Everything, the tests and the benchmarks included.
build: deps-test
	$(Q)$(CONFIGURE) -DSUNRISE_TESTS=ON $(CONFIGURE_QUIET)
	$(Q)cmake --build $(BUILD) -j $(JOBS) $(BUILD_VERBOSE)

# Its own foreground job: Ctrl-C reaches the program alone, so make ends with its exit status.
run: program
	$(Q)scripts/foreground.sh $(BUILD)/sunrise $(ARGS)

test: deps-test deps-web
	$(Q)MAKE="$(MAKE)" BUILD=$(BUILD) WEB_BUILD=$(WEB_BUILD) scripts/test-all.sh

test-release: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) \
		$(if $(RESULTS),--output-junit $(abspath $(RESULTS))) $(NO_INPUT)

# The sanitize preset's folder (binaryDir in CMakePresets.json).
SANITIZE_BUILD := build-sanitize

test-sanitize: deps-test
	$(Q)cmake --preset sanitize $(CMAKE_QUIET) $(CONFIGURE_QUIET)
	$(Q)cmake --build --preset sanitize -j $(JOBS) $(BUILD_VERBOSE)
	ctest --preset sanitize -j $(JOBS) $(if $(RESULTS),--output-junit $(abspath $(RESULTS))) \
		$(NO_INPUT)

bench: build
	$(Q)$(BUILD)/bench/sunrise_bench $(ARGS)

# The web page: the native build renders the soundtrack and makes the data; Emscripten builds the
# program for the browser into build-web/. Debian's emcc needs its Node modules on NODE_PATH.
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs

web: program deps-web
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
		SUNRISE_DATA=$(abspath $(BUILD))/data node --test \
		$(if $(RESULTS),--test-reporter=tap --test-reporter-destination=$(abspath $(RESULTS)) \
			--test-reporter=spec --test-reporter-destination=stdout) tests/web/ $(NO_INPUT)

# The program, its data, the manual page, the desktop entry, icon and AppStream metadata, under
# PREFIX (DESTDIR stages them elsewhere, as a package build does). The files installed are noted
# in $(BUILD)/installed-files.txt (CMake's own manifest is rewritten by every package build), and
# uninstall removes them and the folders of their own.
install: deps
	$(Q)$(CONFIGURE) $(CONFIGURE_QUIET)
	$(Q)cmake --build $(BUILD) -j $(JOBS) --target install_files $(BUILD_VERBOSE)
	$(Q)DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"
	$(Q)awk -v d="$(DESTDIR)" '{ print d $$0 }' $(BUILD)/install_manifest.txt \
		>$(BUILD)/installed-files.txt

uninstall:
	$(Q)test -f $(BUILD)/installed-files.txt || { echo "nothing installed from $(BUILD)"; exit 1; }
	$(Q)tr '\n' '\0' <$(BUILD)/installed-files.txt | xargs -0 rm -fv --
	$(Q)sed -n 's|^\(.*/sunrise\)/.*|\1|p' $(BUILD)/installed-files.txt | sort -ru | \
		while read -r dir; do rmdir "$$dir/docs" "$$dir" 2>/dev/null; done; true
	$(Q)rm -f $(BUILD)/installed-files.txt

# The Debian package in the current folder (scripts/make-deb.sh), held to lintian: no errors.
deb: deps deps-deb
	$(Q)$(CONFIGURE) $(CONFIGURE_QUIET)
	$(Q)cmake --build $(BUILD) -j $(JOBS) --target install_files $(BUILD_VERBOSE)
	$(Q)deb=$$(scripts/make-deb.sh $(BUILD) .) && lintian --fail-on error "$$deb" && echo "$$deb"

# Every build folder by the variable that names it: `make clean BUILD=out` removes out/, not build/.
clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(WEB_BUILD)
