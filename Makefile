# The three commands a newcomer needs: make run, make test, and make.
JOBS      ?= $(shell nproc)
BUILD     ?= build
TESTBUILD ?= build-test
TSANBUILD ?= build-tsan
RELBUILD  ?= build-release
FUZZBUILD ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps build test tsan fuzz run run-match run-launcher season simcheck soak clean bench-raster bench-audio \
	bench-session bench-speech bench-match bench-scene bench-link bench-frontend run-training fe-golden linked bench-startup

all: build

deps:
	@sh scripts/deps.sh

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

# One sanitizer build serves the tests and the fuzz targets: clang compiles
# the tree once with ASan, UBSan and the fuzzer's edge coverage (make fuzz
# adds comparison tracing), and links both from those objects.  T=NAME builds and runs only the test program
# test_NAME (e.g. T=cmn), for a quick turn after a change.
# Debug information is the line tables only: the sanitizers' reports keep
# file, line and inlined frames, and the objects are a quarter smaller.
SANITIZE = -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DKESTO_FUZZ=ON -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="-O1 -gline-tables-only"
TEST_START := $(shell date +%s)
COMMA := ,
# The wall time ($(2): ", failed" when so), and the slowest entries of the
# ctest run that wrote the JUnit file $(1).
TEST_TIME = echo "make $@: $$(( $$(date +%s) - $(TEST_START) )) s wall$(2)"; sh $(CURDIR)/scripts/slowest.sh $(abspath $(1)) 5
# A folder configured earlier for another compiler is started afresh:
# clang for the sanitizer builds, the system's own (g++) for the others.
FRESH = grep -qs '^CMAKE_CXX_COMPILER:.*clang++' $(1)/CMakeCache.txt || rm -rf $(1)
FRESHGNU = ! grep -qs '^CMAKE_CXX_COMPILER:.*clang' $(1)/CMakeCache.txt || rm -rf $(1)
# The whole-run tests (whole matches and the like, ctest label "release")
# play optimised programs: the release configuration of make (g++), with
# its objects through ccache, builds what they start into $(RELBUILD)
# (kesto_release_programs; with T=, what test_T's need), and the sanitizer
# builds run them from there.
RELEASE_PROGRAMS = $(call FRESHGNU,$(RELBUILD)) && \
  cmake -S . -B $(RELBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=ON -DKESTO_FUZZ=OFF >/dev/null && \
  cmake --build $(RELBUILD) -j $(JOBS) --target kesto_release_programs$(if $(T),_test_$(T))
# One entry more than jobs: the whole runs and the real-pace entries spend
# much of their time waiting on other processes, pipes and timers, and
# the spare entry keeps the cores busy meanwhile.
CTEST = ctest --output-on-failure -j $$(( $(JOBS) + 1 )) --output-junit ctest.xml
test: deps
	@$(call FRESH,$(TESTBUILD))
	$(RELEASE_PROGRAMS)
	cmake -S . -B $(TESTBUILD) $(SANITIZE) -DKESTO_TESTS=ON -DKESTO_FUZZ_SECONDS=3 -DKESTO_FUZZ_COMPARISONS=OFF \
	  -DKESTO_RELEASE_BUILD=$(abspath $(RELBUILD))
	cmake --build $(TESTBUILD) -j $(JOBS) $(if $(T),--target test_$(T))
	@cd $(TESTBUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  $(CTEST) --timeout 300 $(if $(T),-L '^test_$(T)$$') \
	  || { $(call TEST_TIME,$(TESTBUILD)/ctest.xml,$(COMMA) failed); exit 1; }
	@$(call TEST_TIME,$(TESTBUILD)/ctest.xml)

# Every loader's fuzz target: the kept inputs, then FUZZ_SECONDS of fuzzing.
# Its own build folder, whose objects also trace comparisons for the fuzzer.
fuzz: deps
	@$(call FRESH,$(FUZZBUILD))
	cmake -S . -B $(FUZZBUILD) $(SANITIZE) -DKESTO_TESTS=OFF -DKESTO_FUZZ_SECONDS=$(FUZZ_SECONDS) -DKESTO_FUZZ_COMPARISONS=ON
	cmake --build $(FUZZBUILD) -j $(JOBS)
	cd $(FUZZBUILD) && ctest --output-on-failure -j $(JOBS)

# The tests under ThreadSanitizer (g++); the whole-run tests play the
# release programs as in make test.
tsan: deps
	@$(call FRESHGNU,$(TSANBUILD))
	$(RELEASE_PROGRAMS)
	cmake -S . -B $(TSANBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTO_TSAN=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DKESTO_RELEASE_BUILD=$(abspath $(RELBUILD))
	cmake --build $(TSANBUILD) -j $(JOBS)
	@cd $(TSANBUILD) && $(CTEST) --timeout 1200 || { $(call TEST_TIME,$(TSANBUILD)/ctest.xml,$(COMMA) failed); exit 1; }
	@$(call TEST_TIME,$(TSANBUILD)/ctest.xml)

# The software 3D driver's frame times, beside Mesa's llvmpipe on one thread
# (Mesa's off-screen renderer is installed for it when missing, as root).
bench-raster: deps
	@dpkg-query -W -f='$${Status}' libosmesa6-dev 2>/dev/null | grep -q "ok installed" || \
	  if [ "$$(id -u)" = 0 ]; then apt-get update -qq; DEBIAN_FRONTEND=noninteractive apt-get install -y -qq libosmesa6-dev || true; \
	  else echo "for the llvmpipe column run: sudo apt-get install -y libosmesa6-dev"; fi
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target GlimraSoftwareR bench_glimra
	$(BUILD)/bin/bench_glimra

# The match world's and the match frame's figures through the software
# driver (rasterised, and drawing nothing for the scene side), pixels and
# triangles a frame, beside a page's memset and bench_glimra's frames;
# fails when the world's creation, a world or match frame, or a match
# frame's scene side is above its target.
bench-scene: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target GlimraSoftwareR mkdata bench_scene
	$(BUILD)/bin/bench_scene --check

# The front end's benchmarks, every one, over a fresh sample data set;
# fails when the CPU time of a busy frame, a fade frame or the league
# table's frame while it scrolls is above 1 ms, or a screen change's above
# 50 ms (each one's best of five short runs).
bench-frontend: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target mkdata bench_frontend
	$(BUILD)/bin/bench_frontend --check

# The match audio over a recorded match, silent and with the sound on;
# fails when a budget is missed.
bench-audio: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target bench_audio
	$(BUILD)/bin/bench_audio --check

# The packet layers: 250-byte payloads through a reliable pair over the
# in-memory link on one core beside a plain copy, a payload's round trip and
# an idle connection's tick; fails below 20 MB/s or at 2 us a tick; the
# same payloads through an unreliable pair and one's delivery.  Then
# the network link over UDP loopback: a reliable connection's throughput
# and round trip, the lobby's pulse with 31 players (fails at 20 us a tick)
# and a join (fails beyond three retry intervals).  Then two linkpeers
# over ptycable at 57600 bit/s: their frames a second and how far combined
# input runs behind own input (fails below 29.5 or above 3).  Last, the
# front end's operations: listings of 32 games advertised by as many
# lobbypeers, and the name exchange of four machines (figures only).
bench-link: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target bench_link ptycable bench_netlink linkpeer bench_netops
	$(BUILD)/bin/bench_link --check
	$(BUILD)/bin/bench_netlink --check
	sh tools/linkpeer_runs.sh $(BUILD)/bin bench
	$(BUILD)/bin/bench_netops

# Two processes linked over pseudo-terminals in real pace: the serial
# cable over ptycable (noisy and paced) and Hayes modems over modemsim;
# then two linkpeers playing 2000 frames over each, a killed machine and
# a flipped input; four linkpeers on the network (2000 frames, with lost
# and delayed datagrams, a guest killed).
# The network's four and the cable's two also play under pktforge's fire.
# Then two headless Kesto processes play whole linked matches from
# command files (tools/kesto_linked.sh): over UDP, over ptycable, over UDP
# with faults, over a corrupting ptycable, and over UDP and ptycable under
# pktforge's fire.  Last, both from the main menu into a whole linked match,
# over the cable link screen and through the lobby (also with lost and late
# datagrams, and with the guest or the host killed in the match), over
# modemsim's lines through the modem screen into the match, and over the
# cable again with a chat line and one machine's custom team in the match.
linked: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target ptycable modemsim serialpeer linkpeer pktforge
	sh tests/link/serialruns.sh $(BUILD)/bin
	sh tools/linkpeer_runs.sh $(BUILD)/bin long
	sh tools/linkpeer_network.sh $(BUILD)/bin long
	cmake --build $(BUILD) -j $(JOBS)
	sh tools/kesto_linked.sh $(BUILD)/bin long
	sh tools/kesto_linked.sh $(BUILD)/bin accept stopguest stophost
	sh tools/kesto_linked.sh $(BUILD)/bin front
	sh tools/kesto_linked.sh $(BUILD)/bin frontcustom

# The match session's frame loop over stand-in services in fast pace;
# fails below 50,000 steps a second.
bench-session: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target bench_session
	$(BUILD)/bin/bench_session --check
# The commentary's speech set written from nothing on two cores (no kept
# clips): its time and its size.
bench-speech: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target mkdata
	rm -rf $(BUILD)/bench-speech
	KESTO_SPEECH_CACHE=off KESTO_SPEECH_THREADS=2 taskset -c 0,1 $(BUILD)/bin/mkdata $(BUILD)/bench-speech | grep "speech set"
	du -sb $(BUILD)/bench-speech/data/audio/speech

# The main job: the game on the sample data, as a player meets it.  mkdata
# writes the data folder, the game's registry key goes into a store under
# build/run as an installer would write it, then Kesto runs without a
# command file: start-up, the intro with its sound, the legal screen, the
# front end's title (SC04), the controller set-up (SC69), the line-up
# (SC08), the match, the closing screen (SC05) and the end after its 600
# frames.  Headless (no display, or KESTO_VIDEO=null) input/frontend.txt
# presses what a player would, in fast pace, every tenth frame shown goes to
# build/run/frames and the trace to build/run/trace.txt; the match ends with
# its result and hash, the same on every run of one KESTO_SEED.  With
# KESTO_AUDIO=wav:FILE the sound goes to FILE.
RUNDIR = $(abspath $(BUILD))/run
REGKEY = HKEY_LOCAL_MACHINE\SOFTWARE\VZ Raruvo\The KU Veltane League Kesto Demo
# Kesto on a fresh sample data set in $(1) with the game's registry key:
# command file $(2), input script $(3), every tenth frame to $(1)/frames.
define KESTORUN
	rm -rf $(1) && mkdir -p $(1)/frames
	$(BUILD)/bin/mkdata $(1)/data
	printf '[%s]\n' '$(REGKEY)' > $(1)/registry.txt
	cd $(1)/data && KESTO_REGISTRY=$(1)/registry.txt \
	  KESTO_INPUT=$${KESTO_INPUT:-$(3)} KESTO_SEED=$${KESTO_SEED:-5} \
	  KESTO_FRAME_DUMP=$${KESTO_FRAME_DUMP:-$(1)/frames:10} \
	  XDG_RUNTIME_DIR=$(1) $(abspath $(BUILD))/bin/Kesto $(2)
endef
run: export KESTO_TRACE ?= $(RUNDIR)/trace.txt
run: build
	$(call KESTORUN,$(RUNDIR),,input/frontend.txt)
	@echo "frames shown: $(RUNDIR)/frames; the trace: $(RUNDIR)/trace.txt"

# The friendly road: make run's data and player, the front end started on
# the main menu, the awards after the match (KESTO_FE_START=SC01,SC72)
# with input/friendly.txt: the main menu, the friendly set-up (SC63), the
# teams (SC02, from the set-up's pair the home team one to the right and
# the away team eight), the venue (SC03, halves of two minutes), the
# controller set-up (both sides the computer's), the
# line-up, the match (quit on its restart-or-quit page), the awards
# (SC72), the last match's statistics (SC22, SC23), the main menu again
# and the quit question answered yes twice (quit, save).  Headless it ends with the
# match's result and hash (tests/data/system/kestofriendly.pinned).
FRIENDLYDIR = $(abspath $(BUILD))/run-friendly
.PHONY: run-friendly
run-friendly: export KESTO_TRACE ?= $(FRIENDLYDIR)/trace.txt
run-friendly: export KESTO_FE_START = SC01,SC72
run-friendly: build
	$(call KESTORUN,$(FRIENDLYDIR),,input/friendly.txt)
	@echo "frames shown: $(FRIENDLYDIR)/frames; the trace: $(FRIENDLYDIR)/trace.txt"

# The command file's match: match.cmd, the two strongest clubs of the sample
# league computer against computer, straight after the intro; headless it
# ends with its result and hash (tests/data/system/kestomatch.pinned).
# While the build cannot link the match engine (kesto-engine.txt,
# cmake/matchengine.cmake), Kesto says what is missing and matchsim plays a
# short headless match instead.
MATCHDIR = $(abspath $(BUILD))/run-match
run-match: build
	$(call KESTORUN,$(MATCHDIR),match.cmd,input/match.txt)
	@echo "frames shown: $(MATCHDIR)/frames"
	@if [ "$$(cat $(BUILD)/kesto-engine.txt 2>/dev/null)" != ON ]; then \
	  echo "a short headless match (matchsim), until the game plays matches itself:"; \
	  $(BUILD)/bin/matchsim --data $(MATCHDIR)/data --seed 5 --half 3; fi

# The command file's training: the practice drill between match.cmd's two
# teams.  The drills restart until the player leaves with Q; headless its
# input script presses Q after a minute of game time, and the session ends
# with the drills' score and hash (frames shown in build/run-training/frames).
TRAINDIR = $(abspath $(BUILD))/run-training
run-training: build
	$(call KESTORUN,$(TRAINDIR),training.cmd,input/training.txt)

# The headless match gives the pinned hash in release and in debug (no
# sanitizers), and Kesto's own matches their pinned hashes in release: make
# run-match's (match.cmd) and make run's (the front end's road).
# The other compiler's build plays alike and its mkdata writes the same files.
SIMBUILD ?= build-simdebug
# The same match built by the other compiler must play alike.
SIMCLANG ?= build-simclang
simcheck: build
	cmake -S . -B $(SIMBUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKESTO_TESTS=OFF
	cmake --build $(SIMBUILD) -j $(JOBS) --target matchsim mkdata
	rm -rf $(SIMBUILD)/simdata && $(SIMBUILD)/bin/mkdata $(SIMBUILD)/simdata >/dev/null
	if command -v clang++ >/dev/null; then \
	  CC=clang CXX=clang++ cmake -S . -B $(SIMCLANG) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=OFF && \
	  cmake --build $(SIMCLANG) -j $(JOBS) --target matchsim mkdata && \
	  rm -rf $(SIMCLANG)/simdata && $(SIMCLANG)/bin/mkdata $(SIMCLANG)/simdata >/dev/null && \
	  diff -r -q $(SIMBUILD)/simdata $(SIMCLANG)/simdata && echo "the other compiler's mkdata writes the same data"; fi
	sh scripts/simcheck.sh $(SIMBUILD)/simdata $(BUILD)/bin/matchsim $(SIMBUILD)/bin/matchsim \
	  $$(ls $(SIMCLANG)/bin/matchsim 2>/dev/null)
	@want=$$(tail -n 1 tests/data/system/kestomatch.pinned); \
	got=$$(env KESTO_SEED=5 KESTO_INPUT=input/match.txt $(MAKE) --no-print-directory run-match 2>/dev/null | sed -n 's/^hash //p' | tail -n 1); \
	if [ "$$got" = "$$want" ]; then echo "Kesto match.cmd: hash $$got as pinned"; \
	else echo "Kesto match.cmd: hash $$got, pinned $$want"; exit 1; fi
	@want=$$(tail -n 1 tests/data/system/kestofront.pinned); \
	got=$$(env -u DISPLAY -u WAYLAND_DISPLAY KESTO_SEED=5 KESTO_INPUT=input/frontend.txt \
	  $(MAKE) --no-print-directory run 2>/dev/null | sed -n 's/^hash //p' | tail -n 1); \
	if [ "$$got" = "$$want" ]; then echo "Kesto's front-end road: hash $$got as pinned"; \
	else echo "Kesto's front-end road: hash $$got, pinned $$want"; exit 1; fi

# The soak: 32 whole matches computer against computer between the sample
# database's teams (seeds 0-31, two halves of 5 minutes), a line of figures
# a match; fails when a check over the set fails.  Outside make test.
SOAKDATA = $(abspath $(BUILD))/soakdata
SOAKSEEDS ?= 0-31
soak: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target matchsim mkdata
	rm -rf $(SOAKDATA) && $(BUILD)/bin/mkdata $(SOAKDATA) >/dev/null
	$(BUILD)/bin/matchsim --data $(SOAKDATA) --soak $(SOAKSEEDS) --half 5

# The release Kesto plays make run-match's match (match.cmd, its input script,
# KESTO_SEED 5) headless in fast pace without frame dumps; prints the
# match's real length, the wall time and their ratio, and fails below 4.
BENCHDIR = $(abspath $(BUILD))/bench-match
bench-match: build
	rm -rf $(BENCHDIR) && mkdir -p $(BENCHDIR)
	$(BUILD)/bin/mkdata $(BENCHDIR)/data >/dev/null
	printf '[%s]\n' '$(REGKEY)' > $(BENCHDIR)/registry.txt
	sh scripts/benchmatch.sh $(abspath $(BUILD))/bin/Kesto $(BENCHDIR) 4

# Kesto's start-up to the first frame its front end presents (the title),
# movies disabled, headless: the best of five runs; fails above 300 ms.
STARTDIR = $(abspath $(BUILD))/bench-startup
bench-startup: build
	rm -rf $(STARTDIR) && mkdir -p $(STARTDIR)
	$(BUILD)/bin/mkdata $(STARTDIR)/data >/dev/null
	printf '[%s]\n' '$(REGKEY)' > $(STARTDIR)/registry.txt
	sh scripts/benchstartup.sh $(abspath $(BUILD))/bin/Kesto $(STARTDIR) 5 300

# The autoplay launcher on the sample CD, played headless as a player would
# (scripts/cdroad.sh): INSTALL copies the game from the CD into C:\Games\Kesto
# and registers it, PLAY starts the installed Kesto on its match (its result
# and hash are printed), UNINSTALL hands the installation to its uninstaller,
# QUIT.  Afterwards C:\Games\Kesto is gone and the rest is as it was.  The
# machine is build/run-launcher/machine: its drives c/ and cd/, its
# registry, and the frames each program showed in frames/vantrel and
# frames/Kesto.
LAUNCHDIR = $(abspath $(BUILD))/run-launcher
run-launcher: build
	rm -rf $(LAUNCHDIR) && mkdir -p $(LAUNCHDIR)
	$(BUILD)/bin/mkdata $(LAUNCHDIR)/data
	sh scripts/cdroad.sh $(abspath $(BUILD))/bin $(LAUNCHDIR)/data $(LAUNCHDIR)/machine
	@echo "frames shown: $(LAUNCHDIR)/machine/frames"

# A season on make run's data, played the front end's way with one user
# team (USERS=1..4, SEED=n): the season's report (the user matches, the
# tables and cup rounds as they end, the honours) and its hash.  Every
# user match is played by the match engine (both sides the computer's,
# headless); SEASONFLAGS=--quick draws their results instead.
USERS ?= 1
SEED  ?= 1
season: build
	@test -d $(RUNDIR)/data || $(BUILD)/bin/mkdata $(RUNDIR)/data
	$(BUILD)/bin/seasonsim $(RUNDIR)/data --season --users $(USERS) --seed $(SEED) $(SEASONFLAGS)

# The front end's sheet: fesheet on a fresh sample set draws every glyph,
# the badges and the polygons into build/fe-golden/fesheet.png; look at it,
# then the checksum this writes into tests/data/Frontend/fesheet.pinned is
# what the fesheet_as_pinned test expects.  The screen walker of the test
# build then draws every screen with a layout into build/fe-golden/SCnn.png
# and pins their checksums in tests/data/Frontend/screens.pinned; with the
# screens' own handlers it draws them into SCnn-own.png (not pinned).
FEGOLDEN = $(abspath $(BUILD))/fe-golden
FEPIN = tests/data/Frontend/fesheet.pinned
fe-golden: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DKESTO_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target mkdata fesheet
	rm -rf $(FEGOLDEN) && $(BUILD)/bin/mkdata $(FEGOLDEN)/data >/dev/null
	$(BUILD)/bin/fesheet $(FEGOLDEN)/data $(FEGOLDEN)/fesheet.png > $(FEGOLDEN)/checksum
	{ printf '%s\n' "# fesheet's picture of the sample set (make fe-golden): the checksum of its" \
	    "# RGB pixels, pinned after a person looked at build/fe-golden/fesheet.png."; \
	  sed -n 's/^checksum //p' $(FEGOLDEN)/checksum; } > $(FEPIN).tmp && mv $(FEPIN).tmp $(FEPIN)
	@echo "fesheet: look at $(FEGOLDEN)/fesheet.png; pinned $$(tail -n 1 $(FEPIN)) in $(FEPIN)"
	cmake -S . -B $(TESTBUILD) $(SANITIZE) -DKESTO_TESTS=ON -DKESTO_FUZZ_SECONDS=3 >/dev/null
	cmake --build $(TESTBUILD) -j $(JOBS) --target test_frontend
	KESTO_FE_GOLDEN=$(FEGOLDEN) $(TESTBUILD)/bin/test_frontend --gtest_filter='Runs.TheWalker*' >/dev/null
	@echo "screens: look at $(FEGOLDEN)/SC*.png; pinned in tests/data/Frontend/screens.pinned"

clean:
	rm -rf $(BUILD) $(TESTBUILD) $(RELBUILD) $(TSANBUILD) $(FUZZBUILD) $(SIMBUILD) $(SIMCLANG)
