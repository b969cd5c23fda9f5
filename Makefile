# The two set-up commands. Both install what is missing first.
BUILD ?= build
JOBS ?= 2

.PHONY: demo test build bootstrap bench bench-pack fuzz install installed deb
PREFIX ?= /usr/local

bootstrap:
	@bash scripts/bootstrap.sh

build: bootstrap
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) >$(BUILD)/build.log 2>&1 || { tail -n 60 $(BUILD)/build.log; exit 1; }
	@grep -h 'Stub.exe (' $(BUILD)/build.log | sed 's/^-- //' | sort || true

test: build
	@cd $(BUILD) && ctest -j$(JOBS) --output-on-failure

demo: build
	@python3 scripts/demo.py --build $(BUILD)

# zelkor-pack, its manual page and the stubs under PREFIX (default
# /usr/local), within DESTDIR when given: make install PREFIX=/usr DESTDIR=/tmp/root
# builds only what it installs (no tests), and installs zelkor-pack stripped.
install: installed
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX) --strip

installed: bootstrap
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j$(JOBS) --target installed >$(BUILD)/install.log 2>&1 || \
		{ tail -n 60 $(BUILD)/install.log; exit 1; }

# The same as a Debian package, in $(BUILD)/package/: apt install ./zelkor-pack_*.deb
deb: installed
	@cd $(BUILD) && { cpack -G DEB >package.log 2>&1 || { cat package.log; exit 1; }; } && \
		sed -n 's/^CPack: - package: //p' package.log

# Extraction speed, memory and size against NSIS and the physical limit,
# and package sizes against NSIS and 7-Zip; prints the tables and writes
# bench/results/ (size.md: Stub.exe by part).
bench: build
	@bash bench/bootstrap.sh
	@python3 bench/size_breakdown.py --build $(BUILD) --readme >/dev/null
	@python3 bench/bench.py --build $(BUILD)
	@python3 bench/pack_bench.py --build $(BUILD)
	@python3 bench/compress_bench.py --build $(BUILD)

# The builder alone: time and peak memory of zelkor-pack and makensis on the
# same files; writes bench/results/pack.md.
bench-pack: build
	@bash bench/bootstrap.sh
	@python3 bench/pack_bench.py --build $(BUILD)

# Runs each fuzz target for FUZZ_SECONDS (default 60), one after another;
# new inputs go to $(BUILD)/fuzz/corpus, findings to $(BUILD)/fuzz/findings.
fuzz: bootstrap
	@BUILD=$(BUILD) JOBS=$(JOBS) bash tests/fuzz/run_fuzz.sh
