#!/bin/sh
# Builds Rockvisor VIREVOZA, delivers the demonstration database into the data
# folder when there is none, and starts the program.
#   ./run.sh [--data-folder DIR]
set -e
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROCKVISOR_WERROR=ON >/dev/null
cmake --build build --target rockvisor rockvisor-tool -j2

# The data folder: the one given, else the machine's shared folder when it can
# be written, else one in the user's home.
DATA="/var/lib/Quellstone/Rockvisor"
if [ "$1" = "--data-folder" ] && [ -n "$2" ]; then
  DATA="$2"
elif ! mkdir -p "$DATA" 2>/dev/null || [ ! -w "$DATA" ]; then
  DATA="${XDG_DATA_HOME:-$HOME/.local/share}/Quellstone/Rockvisor"
fi
# Delivers the demonstration database when there is none, and the manual and
# logo when they are missing; an existing database is never touched.
./build/tools/rockvisor-tool init --demo --data-folder "$DATA" || true

if [ -z "$DISPLAY" ] && [ -z "$WAYLAND_DISPLAY" ]; then
  echo "No display is available, so the window cannot be shown here."
  echo "Start it on a virtual display with:"
  echo "  xvfb-run -a -s '-screen 0 1400x900x24' ./build/app/rockvisor --data-folder '$DATA'"
  exit 1
fi
exec ./build/app/rockvisor --data-folder "$DATA"
