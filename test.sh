#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")"
if ! scripts/setup.sh; then
  echo "test.sh: set-up failed (see above), so this builds nothing and runs no test" >&2
  exit 1
fi
# The folders' layers: no circle, no core folder reaching into the user interface.
python3 scripts/include_graph.py >/dev/null || { python3 scripts/include_graph.py; exit 1; }
scripts/build.sh

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
       XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen TZ=Europe/Berlin LANG=C.UTF-8 LC_ALL=C.UTF-8

cd "${VELMORA_BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)" "$@"
