#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmora (optionally with a file to open).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
exec build/velmora "$@"
