#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmora (optionally with a file to open).
set -euo pipefail
cd "$(dirname "$0")"
if ! scripts/setup.sh; then
  echo "run.sh: set-up failed (see above), so this builds nothing and starts nothing" >&2
  exit 1
fi
scripts/build.sh
exec build/velmora "$@"
