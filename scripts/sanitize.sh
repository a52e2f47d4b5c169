#!/usr/bin/env bash
# Builds the test programs with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) and runs
# them headless, as test.sh does. Any report fails the run: a leak, a bad read or write, undefined
# behaviour.
#   scripts/sanitize.sh                      every test, each on its own as ctest runs them
#   scripts/sanitize.sh chart table ...      only these test programs (tests/<folder>), each run whole;
#                                            chart table inspectors app are the views and the window
# A separate full build: the first one takes long (VELMORA_JOBS compile jobs, at most 4 by default).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${VELMORA_SANITIZE_BUILD_DIR:-build-asan}
jobs=${VELMORA_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}

if [ ! -f "$dir/build.ninja" ]; then
  # Unoptimised: the quickest to build, and every frame of a report is kept.
  cmake -S . -B "$dir" -G Ninja -DVELMORA_SANITIZE=ON -DVELMORA_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O0 -g1 -DNDEBUG" >/dev/null
fi
targets=()
for program in "$@"; do
  targets+=("test_$program")
done
# The program too: the window's tests start it for a second instance.
cmake --build "$dir" --parallel "$jobs" ${targets[@]+--target velmora "${targets[@]}"}

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/config" XDG_DATA_HOME="$tmp/data" \
       XDG_CACHE_HOME="$tmp/cache" XDG_RUNTIME_DIR="$tmp/runtime"
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=offscreen TZ=Europe/Berlin LANG=C.UTF-8 LC_ALL=C.UTF-8
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/scripts/sanitize-suppressions.txt:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

if [ ${#targets[@]} -eq 0 ]; then
  cd "$dir"
  ctest --output-on-failure --parallel "$jobs"
  exit
fi

failed=()
for target in "${targets[@]}"; do
  echo "sanitize: $target"
  if ! (cd "$dir/tests" && "./$target" --gtest_brief=1) >"$tmp/$target.log" 2>&1; then
    tail -n 80 "$tmp/$target.log" >&2
    failed+=("$target")
  else
    grep -E '^\[  PASSED  \]|^\[  SKIPPED \]' "$tmp/$target.log" || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "sanitize: failed: ${failed[*]}" >&2
  exit 1
fi
