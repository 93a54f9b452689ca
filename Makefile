# rovoza: the two commands a newcomer needs are `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=

.PHONY: all deps build asan run data package test test-asan test-plain bench fuzz contact-sheet before-after clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: deps $(BUILD)/CMakeCache.txt
	@cmake --build $(BUILD) -j$(JOBS)

$(ASAN_BUILD)/CMakeCache.txt: | deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DROVOZA_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null

asan: deps $(ASAN_BUILD)/CMakeCache.txt
	@cmake --build $(ASAN_BUILD) -j$(JOBS)

# The show's data (scenes, pictures, timing script, soundtrack), baked when missing or stale.
data: build
	@scripts/make-data $(BUILD)

# The Debian packages rovoza, librovoza-rar0 and librovoza-rar-dev, into $(BUILD)/.
package: build
	@cd $(BUILD) && cpack -G DEB

run: build data
	@scripts/run-show $(BUILD)

# Every test twice: once under AddressSanitizer + UndefinedBehaviorSanitizer, then the plain
# build, whose ctest summary ends the output.
test: build asan
	@scripts/run-tests $(ASAN_BUILD) asan
	@scripts/run-tests $(BUILD) plain

bench: build data
	@scripts/run-bench $(BUILD)

# One frame every 2 s of the whole show, tiled with their times.
contact-sheet: build data
	@scripts/contact-sheet $(BUILD)

# Frames of the show as commit BEFORE baked it beside the same frames now:
#   make before-after BEFORE=REV [AT="61 161"]
before-after: build data
	@test -n "$(BEFORE)" || { echo "make before-after BEFORE=REV: name the commit to compare with" >&2; exit 2; }
	@scripts/before-after $(BUILD) $(BEFORE) $(AT)

fuzz: deps
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVOZA_FUZZ=ON \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS)
	@scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
