#!/bin/sh
# Builds the benchmark program in Release and prints the figures.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DROCKVISOR_BUILD_TESTS=OFF >/dev/null
cmake --build build-release --target rockvisor-bench -j2
./build-release/bench/rockvisor-bench
