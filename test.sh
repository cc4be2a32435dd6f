#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the g++
# build with its tests, then the fuzz targets in a clang build of their own
# (<build>/fuzz) over their seeds and a fixed number of new inputs, and the
# record pool's tests under ThreadSanitizer (<build>/tsan).
# ZEMBRIK_BUILD_DIR moves the build (absolute, or relative to the folder
# test.sh is started in).
set -euo pipefail
caller=$(pwd)
cd "$(dirname "$0")"
root=$(pwd)
source scripts/build-dirs.sh
jobs=$(nproc)

./scripts/install-deps
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build"
# A test that hangs fails after a quarter of an hour, by name, instead of
# holding the whole run until it is stopped from outside.
per_test=900
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout "$per_test"
# Again under a Turkish desktop's locale (install-deps generates it), which
# the test programs take from the environment as the program does: a decimal
# comma and Turkish case rules reach every C library call.
LANG=tr_TR.UTF-8 LC_ALL=tr_TR.UTF-8 ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout "$per_test"
# clang-tidy over what this branch changed (the whole tree: scripts/lint --tidy).
ZEMBRIK_BUILD_DIR="$build" ./scripts/lint --tidy-changed

./scripts/fuzz --build-only
ctest --test-dir "$fuzz_build" --output-on-failure -j "$jobs" --timeout "$per_test"

# The record pool's frees from another thread under ThreadSanitizer (a clang
# build of the engine tests in <build>/tsan, about a minute on two cores);
# scripts/sanitize runs any or all tests under the sanitizers by hand.
ZEMBRIK_BUILD_DIR="$build" ./scripts/sanitize thread 'RecordPool\.'
