#!/bin/sh
# Builds Rockvisor VIREVOZA and runs the whole test suite headless.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
# The sources follow .clang-format: a difference fails the test command.
find app bench calc graphs help logger maintenance overview packaging platform readings reports sensors store tests tools \
  -name '*.cpp' -o -name '*.h' | xargs clang-format --dry-run --Werror
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROCKVISOR_WERROR=ON >/dev/null
cmake --build build -j2
# A throw-away database server for the tests of the shared database, in a
# folder of its own on a local socket, stopped however the tests end.
pg_dir=$(mktemp -u /tmp/rockvisor-pg.XXXXXX)
ROCKVISOR_TEST_SERVER=$(./scripts/pg-test-server.sh start "$pg_dir")
export ROCKVISOR_TEST_SERVER
trap './scripts/pg-test-server.sh stop "$pg_dir"' EXIT
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2

# The fuzz targets (tests/fuzz), each for FUZZ_SECONDS (60 unless set), when
# clang and its libFuzzer are installed.
fuzz_probe="$(mktemp -d)"
if [ "${FUZZ_SECONDS:-60}" -gt 0 ] && command -v clang++ >/dev/null 2>&1 &&
  echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
  clang++ -fsanitize=fuzzer -x c++ - -o "$fuzz_probe/probe" >/dev/null 2>&1; then
  CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROCKVISOR_FUZZ=ON \
    -DROCKVISOR_BUILD_TESTS=OFF -DROCKVISOR_BUILD_BENCH=OFF >/dev/null
  cmake --build build-fuzz --target fuzz_logger fuzz_numbers -j2
  for target in fuzz_logger fuzz_numbers; do
    mkdir -p "build-fuzz/corpus/$target"
    echo "Fuzzing $target for ${FUZZ_SECONDS:-60} s"
    if ! "./build-fuzz/tests/fuzz/$target" -max_total_time="${FUZZ_SECONDS:-60}" -print_final_stats=1 \
      -artifact_prefix=build-fuzz/ \
      "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target" >"build-fuzz/$target.log" 2>&1; then
      tail -40 "build-fuzz/$target.log"
      echo "$target found a fault: the input that shows it is build-fuzz/crash-*"
      exit 1
    fi
    tail -4 "build-fuzz/$target.log"
  done
else
  echo "clang with libFuzzer is not installed: the fuzz targets are not run"
fi
rm -rf "$fuzz_probe"
