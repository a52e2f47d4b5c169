#!/usr/bin/env bash
# Configures and builds into build/ (or $VELMORA_BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${VELMORA_BUILD_DIR:-build}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${VELMORA_BUILD_TYPE:-RelWithDebInfo}" "$@" >/dev/null
fi
# At most four compile jobs unless told otherwise: the build shares the machine.
jobs=${VELMORA_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}
cmake --build "$dir" --parallel "$jobs"
