# The two commands a new machine needs:
#   make play   installs what is missing, builds, starts the game in a window
#   make test   installs what is missing, builds, runs every test (also under ASan/UBSan)
JOBS   ?= $(shell nproc)
BUILD  ?= build
ASAN   ?= build-asan

.PHONY: setup build play test test-main test-asan bench clean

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
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build $(ASAN)/build.ninja
	cmake --build $(ASAN) -j $(JOBS)
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) -LE nosan

test: test-main test-asan

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@for b in $(BUILD)/bench/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD) $(ASAN)
