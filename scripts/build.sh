#!/usr/bin/env bash
# Configures and builds into build/ (or $VELMORA_BUILD_DIR): the targets named (velmora, test_chart, ...),
# or everything when none is named.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${VELMORA_BUILD_DIR:-build}
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="${VELMORA_BUILD_TYPE:-RelWithDebInfo}" >/dev/null
fi
# A compile job per core unless told otherwise.
jobs=${VELMORA_JOBS:-$(nproc)}
targets=()
for target in "$@"; do
  targets+=(--target "$target")
done
cmake --build "$dir" --parallel "$jobs" "${targets[@]}"
