# ZELKSHAR and KLADOS: build, run, test, bench.
BUILD      ?= build
GENERATOR  := $(shell command -v ninja >/dev/null 2>&1 && echo Ninja || echo "Unix Makefiles")
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

.PHONY: all setup configure build run plot test bench bench-peers fuzz clean

all: build

setup:
	@bash scripts/setup.sh

$(BUILD)/CMakeCache.txt:
	@bash scripts/setup.sh
	cmake -S . -B $(BUILD) -G "$(GENERATOR)" $(CMAKE_ARGS)

configure: $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# ZELK points at the build's resource directory; a first ZELK.CNF there makes a
# copy of examples/ in the build the data directory (a short file leaves every other
# setting at its default), so the reports of a first run stay out of the checkout.
run: build
	@test -d $(BUILD)/examples || cp -R examples $(BUILD)/examples
	@test -f $(BUILD)/resources/ZELK.CNF || printf '%s\r\n' "$(abspath $(BUILD))/examples" > $(BUILD)/resources/ZELK.CNF
	@sed -i '1s#^$(abspath examples)\r$$#$(abspath $(BUILD))/examples\r#' $(BUILD)/resources/ZELK.CNF
	cd $(BUILD)/examples && ZELK="$(abspath $(BUILD))/resources" "$(abspath $(BUILD))/zelkshar"

# KLADOS draws the example tree as PostScript; it reads its fonts (FONT1...) from the
# current directory, so it runs in the resource directory where the build puts them.
plot: build
	cd $(BUILD)/resources && "$(abspath $(BUILD))/klados" "$(abspath examples)/klados/TREE.KLD" \
	  "$(abspath examples)/klados/PARMFILE.KLD" "$(abspath $(BUILD))/tree.ps" < /dev/null
	@echo "Written $(BUILD)/tree.ps: view it with  gs $(BUILD)/tree.ps  or any PostScript viewer"

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/*_bench; do [ -x "$$b" ] && "$$b" || true; done

# Our distances, clustering and diversity against SciPy, fastcluster and R
# with vegan (installed here with apt when missing, for this target only):
# one table of our time, the peer's and the ratio.
bench-peers: configure
	@bash bench/peers/run.sh $(BUILD)

# libFuzzer harnesses (clang, ASan + UBSan) in build-fuzz, each run for
# FUZZ_TIME seconds (default 60) on a corpus seeded from the tests.
fuzz:
	@bash scripts/setup.sh fuzz
	FUZZ_TIME=$${FUZZ_TIME:-60} bash scripts/fuzz.sh

clean:
	rm -rf $(BUILD) build-asan build-fuzz
