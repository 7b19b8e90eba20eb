# The two set-up commands are `make run` and `make test`; everything else is a step of those.
JOBS ?= 2
BUILD_RELEASE := build
BUILD_DEBUG := build-debug
BUILD_BENCH := build-bench
BUILD_FUZZ := build-fuzz
BUILD_TSAN := build-tsan
FUZZ_TIME ?= 60
CMAKE_COMMON := -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON

.PHONY: deps ui build build-release build-debug build-tsan run serve test test-cpp test-ui test-e2e \
  test-gtk test-signals test-tsan bench fmt fuzz clean

deps:
	bash scripts/install-deps.sh

ui:
	cd ui && npm run build

build: deps ui build-release

build-release:
	cmake -S . -B $(BUILD_RELEASE) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DQD_BUILD_TESTS=OFF
	cmake --build $(BUILD_RELEASE) -j$(JOBS) --target quenderby

build-debug: ui
	cmake -S . -B $(BUILD_DEBUG) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DQD_SANITIZE=ON
	cmake --build $(BUILD_DEBUG) -j$(JOBS)

# ThreadSanitizer: the back end and its tests only (no window), at -O1 with line tables only (-g1), so
# both the build and the run stay short. Uses the page that build-debug embedded.
build-tsan:
	cmake -S . -B $(BUILD_TSAN) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1" \
	  -DQD_TSAN=ON -DQD_WITH_GTK=OFF
	cmake --build $(BUILD_TSAN) -j$(JOBS)

# The desktop window when a display is there, else the serve face in the terminal.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then ./$(BUILD_RELEASE)/quenderby; \
	else echo "No display: serving the page on loopback instead."; ./$(BUILD_RELEASE)/quenderby --serve; fi

serve: build
	./$(BUILD_RELEASE)/quenderby --serve

test: deps build-debug
	$(MAKE) test-cpp test-tsan test-ui test-e2e test-gtk test-signals

test-cpp:
	cd $(BUILD_DEBUG) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j$(JOBS)

test-ui:
	cd ui && npx vitest run

test-e2e:
	node tests/e2e/run.mjs $(BUILD_DEBUG)/quenderby

test-gtk:
	@if [ -f tests/gtk/run.sh ]; then bash tests/gtk/run.sh $(BUILD_DEBUG); fi

# The optimised build as users get it: signals must close it cleanly too.
test-signals: build-release
	bash tests/serve/signals.sh $(BUILD_RELEASE)/quenderby

# The pretty printer's randomised cases run on one thread and take most of this run's time under
# TSan; the ASan run covers them.
test-tsan: build-tsan
	cd $(BUILD_TSAN) && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$(CURDIR)/tests/tsan.supp" \
	  ctest --output-on-failure -j$(JOBS) -E '^PrettyPrinter\.'

bench: deps ui
	cmake -S . -B $(BUILD_BENCH) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DQD_BUILD_BENCH=ON -DQD_BUILD_TESTS=OFF
	cmake --build $(BUILD_BENCH) -j$(JOBS)
	bash bench/run.sh $(BUILD_BENCH)

# Runs the importer's fuzz target for FUZZ_TIME seconds; findings land in fuzz-out/.
fuzz: $(if $(wildcard ui/dist/index.html),,ui)
	CC=clang-14 CXX=clang++-14 cmake -S . -B $(BUILD_FUZZ) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug \
	  -DQD_BUILD_FUZZ=ON -DQD_WITH_GTK=OFF -DQD_BUILD_TESTS=OFF
	cmake --build $(BUILD_FUZZ) -j$(JOBS) --target import_fuzz
	mkdir -p fuzz-out/import
	./$(BUILD_FUZZ)/import_fuzz -max_total_time=$(FUZZ_TIME) -max_len=65536 -dict=tests/fuzz/import.dict \
	  -artifact_prefix=fuzz-out/ fuzz-out/import tests/fixtures/postman

fmt:
	find src tests bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i
	cd ui && npx prettier --write src index.html

clean:
	rm -rf $(BUILD_RELEASE) $(BUILD_DEBUG) $(BUILD_BENCH) $(BUILD_TSAN) ui/dist
