#!/bin/sh
# Builds Rockvisor VIREVOZA and runs the whole test suite headless.
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROCKVISOR_WERROR=ON >/dev/null
cmake --build build -j2
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j2
