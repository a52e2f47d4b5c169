#!/usr/bin/env bash
# Installs what is missing, builds, and starts Velmora (optionally with a file to open).
set -euo pipefail
cd "$(dirname "$0")"
if ! scripts/setup.sh; then
  echo "run.sh: set-up failed (see above), so this builds nothing and starts nothing" >&2
  exit 1
fi
# Only the program and what it links: the tests and benchmarks are for ./test.sh.
scripts/build.sh velmora
# The allocator backs the heap with huge pages (the program would otherwise restart itself to ask).
if [ -z "${GLIBC_TUNABLES:-}" ]; then
  export GLIBC_TUNABLES=glibc.malloc.hugetlb=1
fi
exec build/velmora "$@"
