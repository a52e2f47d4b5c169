#!/usr/bin/env bash
# Builds and runs the libFuzzer targets (clang only).
#   scripts/fuzz.sh build                       configure and build into build-fuzz/
#   scripts/fuzz.sh smoke [seconds]             every target for a few seconds on its seeds
#   scripts/fuzz.sh run <target> [options...]   one long run; options go to libFuzzer, and extra
#                                               folders given there seed the run too
# New inputs go to a scratch folder, never into fuzz/corpus/; findings land in $VELMORA_FUZZ_OUT
# (default build-fuzz/findings/<target>/).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${VELMORA_FUZZ_BUILD_DIR:-build-fuzz}
jobs=${VELMORA_JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}

max_len() {
  case "$1" in
    duration_text|relation_text) echo 512 ;;
    vcard) echo 16384 ;;
    *) echo 65536 ;;
  esac
}

build() {
  if [ ! -f "$dir/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DVELMORA_FUZZ=ON -DVELMORA_BENCH=OFF >/dev/null
  fi
  cmake --build "$dir" --target velmora_fuzz --parallel "$jobs"
}

targets() {
  cat "$dir/fuzz/targets.txt"
}

# run <target> <scratch> [libFuzzer options and extra seed folders...]
run() {
  local target=$1 scratch=$2
  shift 2
  local out=${VELMORA_FUZZ_OUT:-$dir/findings}/$target
  mkdir -p "$scratch" "$out"
  # The unpack target makes its folders below TMPDIR: in memory where there is /dev/shm, which
  # makes it several times faster.
  local sandbox
  sandbox=$(mktemp -d -p "$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")")
  local status=0
  TMPDIR="$sandbox" "$dir/fuzz/fuzz_$target" -max_len="$(max_len "$target")" -rss_limit_mb=2048 \
    -timeout=10 -artifact_prefix="$out/" -print_final_stats=1 "$scratch" "fuzz/corpus/$target" "$@" || status=$?
  rm -rf "$sandbox"
  return "$status"
}

case "${1:-}" in
  build)
    build
    ;;
  smoke)
    seconds=${2:-5}
    build
    failed=0
    for target in $(targets); do
      scratch=$(mktemp -d)
      echo "fuzz smoke: $target (${seconds}s)"
      if ! run "$target" "$scratch" -max_total_time="$seconds" >"$scratch.log" 2>&1; then
        echo "fuzz smoke: $target found a fault:" >&2
        tail -n 40 "$scratch.log" >&2
        failed=1
      else
        grep -E '^stat::number_of_executed_units' "$scratch.log" || true
      fi
      rm -rf "$scratch" "$scratch.log"
    done
    exit "$failed"
    ;;
  run)
    [ $# -ge 2 ] || { echo "usage: $0 run <target> [libFuzzer options...]" >&2; exit 2; }
    target=$2
    shift 2
    run "$target" "${VELMORA_FUZZ_SCRATCH:-$dir/scratch/$target}" "$@"
    ;;
  *)
    sed -n '2,8p' "$0" >&2
    exit 2
    ;;
esac
