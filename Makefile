# The three commands a newcomer needs: make run, make test, and make.
JOBS      ?= $(shell nproc)
BUILD     ?= build
TESTBUILD ?= build-test
TSANBUILD ?= build-tsan
FUZZBUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps build test tsan fuzz run clean bench-raster

all: build

deps:
	@sh scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

# One sanitizer build serves the tests and the fuzz targets: clang compiles
# the tree once with ASan, UBSan and the fuzzer's coverage, and links both
# from those objects.  T=NAME builds and runs only the test program
# test_NAME (e.g. T=cmn), for a quick turn after a change.
SANITIZE = -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKESTO_FUZZ=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g"
TEST_START := $(shell date +%s)
TEST_TIME = echo "make test: $$(( $$(date +%s) - $(TEST_START) )) s wall"
# A folder configured earlier for another compiler is started afresh.
FRESH = grep -qs '^CMAKE_CXX_COMPILER:.*clang++' $(1)/CMakeCache.txt || rm -rf $(1)
test: deps
	@$(call FRESH,$(TESTBUILD))
	cmake -S . -B $(TESTBUILD) $(SANITIZE) -DKESTO_TESTS=ON -DKESTO_FUZZ_SECONDS=3
	cmake --build $(TESTBUILD) -j $(JOBS) $(if $(T),--target test_$(T))
	@cd $(TESTBUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300 $(if $(T),-L '^test_$(T)$$') \
	  || { $(TEST_TIME), failed; exit 1; }
	@$(TEST_TIME)

# Every loader's fuzz target: the kept inputs, then FUZZ_SECONDS of fuzzing.
# Its own build folder, from the same objects as the tests' (through ccache).
fuzz: deps
	@$(call FRESH,$(FUZZBUILD))
	cmake -S . -B $(FUZZBUILD) $(SANITIZE) -DKESTO_TESTS=OFF -DKESTO_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(FUZZBUILD) -j $(JOBS)
	cd $(FUZZBUILD) && ctest --output-on-failure -j $(JOBS)

tsan: deps
	cmake -S . -B $(TSANBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTO_TSAN=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g"
	cmake --build $(TSANBUILD) -j $(JOBS)
	cd $(TSANBUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

# The software 3D driver's frame times, beside Mesa's llvmpipe on one thread
# (Mesa's off-screen renderer is installed for it when missing, as root).
bench-raster: deps
	@dpkg-query -W -f='$${Status}' libosmesa6-dev 2>/dev/null | grep -q "ok installed" || \
	  if [ "$$(id -u)" = 0 ]; then apt-get update -qq; DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libosmesa6-dev || true; \
	  else echo "for the llvmpipe column run: sudo apt-get install -y libosmesa6-dev"; fi
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target GlimraSoftwareR bench_glimra
	$(BUILD)/bin/bench_glimra

# Today's main job: the autoplay launcher on the sample CD.  Headless (no
# display, or KESTO_VIDEO=null) a scripted player presses PLAY and the frames
# shown are written to build/run/frames.
RUNDIR = $(BUILD)/run
run: build
	rm -rf $(RUNDIR) && mkdir -p $(RUNDIR)/frames
	$(BUILD)/bin/mkdata $(RUNDIR)/data
	cp $(BUILD)/bin/vantrel $(RUNDIR)/data/cd/
	cd $(RUNDIR)/data/cd && KESTO_INPUT=$${KESTO_INPUT:-../input/launcher.txt} \
	  KESTO_FRAME_DUMP=$${KESTO_FRAME_DUMP:-$(CURDIR)/$(RUNDIR)/frames} \
	  XDG_RUNTIME_DIR=$(CURDIR)/$(RUNDIR) ./vantrel
	@echo "frames shown: $(RUNDIR)/frames"

clean:
	rm -rf $(BUILD) $(TESTBUILD) $(TSANBUILD) $(FUZZBUILD)
