# The two commands a new machine needs:
#   make play   installs what is missing, builds, starts the game in a window
#   make test   installs what is missing, builds, runs every test (also under ASan/UBSan,
#               and the web page in Chromium)
JOBS   ?= $(shell nproc)
BUILD  ?= build
ASAN   ?= build-asan
TSAN   ?= build-tsan
FUZZ   ?= build-fuzz
FUZZ_TARGETS := csv text_table savefile input_script event_stream more_apps_node mission_layout picture_decode \
                cloud_documents audio_decode skeleton_json cloud_config options
# `make test` runs each fuzz target this many times from its seeds; `make fuzz` runs
# each for FUZZ_SECONDS and keeps what it learns in $(FUZZ)/corpus.
FUZZ_RUNS    ?= 20000
FUZZ_SECONDS ?= 60
# `make soak`: this much game time of random play per scene and seed, SOAK_JOBS runs
# side by side; the peak memory may grow by at most SOAK_GROWTH_MB from the end of a
# ten-minute warm-up to the end.
SOAK_SECONDS   ?= 3600
SOAK_GROWTH_MB ?= 8
SOAK_SEEDS     ?= 1 2 3 4 5 6 7 8
SOAK_JOBS      ?= 4
SOAK_ENV := SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
# The web page: `make web` writes it to WEB; the libraries it is built on are built
# from Debian's source packages in WEB_DEPS, the page's own build tree is WEB_BUILD.
WEB       ?= build-web
WEB_DEPS  ?= build-webdeps
WEB_BUILD ?= build-webcmake
WEB_ENV   := NODE_PATH=/usr/share/nodejs

.PHONY: setup build play test test-main test-asan test-tsan test-fuzz fuzz fuzz-build soak bench clean web test-web bench-web

setup:
	@bash tools/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

play: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
	  echo "No display found: the game needs a window. Without one, run for example:"; \
	  echo "  $(BUILD)/kelvorigs --headless --seconds 10 --screenshot 5:shot.png"; \
	  exit 1; \
	fi
	$(BUILD)/kelvorigs

$(ASAN)/build.ninja:
	cmake -S . -B $(ASAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKR_SANITIZE=ON \
	  -DKR_BUILD_CONTENT=OFF -DKR_ASSETS_DIR=$(abspath $(BUILD))/assets

test-main: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks  # the benchmarks build with the tests, so they stay buildable
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -LE nosan

# The tests and the play tests under ThreadSanitizer, every frame drawn beside the
# physics step on its own thread (KELVORIGS_DRAW_EVERY_FRAME makes the headless game
# draw as a window does). Not part of `make test`: a few minutes on its own.
$(TSAN)/build.ninja:
	cmake -S . -B $(TSAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKR_TSAN=ON \
	  -DKR_BUILD_CONTENT=OFF -DKR_ASSETS_DIR=$(abspath $(BUILD))/assets

test-tsan: build $(TSAN)/build.ninja
	cmake --build $(TSAN) -j $(JOBS)
	cd $(TSAN) && KELVORIGS_DRAW_EVERY_FRAME=1 TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
	  ctest --output-on-failure -j $(JOBS)

$(FUZZ)/build.ninja:
	CXX=clang++ cmake -S tests/fuzz -B $(FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

fuzz-build: setup $(FUZZ)/build.ninja
	cmake --build $(FUZZ) -j $(JOBS)

test-fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  rm -rf $(FUZZ)/smoke/$$t && mkdir -p $(FUZZ)/smoke/$$t && \
	  $(FUZZ)/fuzz_$$t -runs=$(FUZZ_RUNS) -seed=1 -artifact_prefix=$(FUZZ)/smoke/ $(FUZZ)/smoke/$$t tests/fuzz/corpus/$$t \
	    > $(FUZZ)/smoke/$$t.log 2>&1 || { cat $(FUZZ)/smoke/$$t.log; exit 1; }; \
	  echo "fuzz_$$t: $$(grep -o 'Done [0-9]* runs.*' $(FUZZ)/smoke/$$t.log)"; \
	done

fuzz: fuzz-build
	@for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ)/corpus/$$t && \
	  $(FUZZ)/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 -artifact_prefix=$(FUZZ)/ \
	    $(FUZZ)/corpus/$$t tests/fuzz/corpus/$$t || exit 1; \
	done

test: test-main test-asan test-fuzz test-web

soak: build
	cmake --build $(BUILD) -j $(JOBS) --target kr_soak
	@for s in Main Playground; do for n in $(SOAK_SEEDS); do echo "$$s $$n"; done; done | \
	  xargs -P $(SOAK_JOBS) -L 1 sh -c '$(SOAK_ENV) $(BUILD)/tests/kr_soak --scene $$0 --seed $$1 \
	    --seconds $(SOAK_SECONDS) --max-growth-mb $(SOAK_GROWTH_MB)' || { echo "soak: memory grew or a run failed"; exit 1; }

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

web: setup $(BUILD)/build.ninja
	@bash tools/setup.sh --web
	cmake --build $(BUILD) -j $(JOBS) --target content_assets
	$(WEB_ENV) JOBS=$(JOBS) bash tools/web/deps.sh $(WEB_DEPS)
	@[ -f $(WEB_BUILD)/build.ninja ] || $(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -G Ninja \
	  -DCMAKE_BUILD_TYPE=Release -DKR_WEB_DEPS=$(abspath $(WEB_DEPS))/prefix \
	  -DKR_WEB_ASSETS=$(abspath $(BUILD))/assets -DKR_WEB_OUT=$(abspath $(WEB)) \
	  -DKR_ASSETS_DIR=/assets -DCMAKE_CROSSCOMPILING_EMULATOR="node;--no-experimental-fetch"
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# The page in Debian's Chromium, headless, with real touches (tests/web); playwright-core
# drives it and comes from npm, without a browser of its own.
test-web: build web
	@cd tests/web && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error; }
	cd tests/web && KR_WEB_PAGE=$(abspath $(WEB)) node --test --test-concurrency=1 web.test.mjs portrait.test.mjs

# The page's figures in headless Chromium: its bytes, the first frame, each mission's
# main-thread frame times in real animation frames, the wasm heap (tests/web/bench.mjs).
bench-web: web
	@cd tests/web && { [ -d node_modules/playwright-core ] || npm ci --no-audit --no-fund --loglevel=error; }
	cd tests/web && KR_WEB_PAGE=$(abspath $(WEB)) node bench.mjs

clean:
	rm -rf $(BUILD) $(ASAN) $(TSAN) $(WEB) $(WEB_BUILD)
