#!/bin/sh
# The whole test suite once more, built with AddressSanitizer and
# UndefinedBehaviorSanitizer in a folder of its own (build-asan). Continuous
# integration runs it after the test command.
set -e
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DROCKVISOR_ASAN=ON -DROCKVISOR_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan -j2
# Leaks are not looked for: the windowing libraries keep memory to the end on purpose.
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j2
