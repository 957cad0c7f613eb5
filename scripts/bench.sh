#!/usr/bin/env bash
# Builds and times every benchmark (not part of the tests). The Release build lives in a folder
# of its own, so the test build (scripts/test.sh, build/) keeps its objects and its build type.
# Only the benchmark programs and what they start are built; arguments go to each program
# (e.g. --benchmark_filter=...).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TANDREL_BENCH_BUILD_DIR:-$root/build-bench}"
# Let ccache reuse objects across clones in other folders (CI builds a fresh clone each time).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)" --target benchmarks
status=0
while IFS= read -r program; do
  [ -n "$program" ] || continue
  echo "== $(basename "$program")"
  if ! QT_QPA_PLATFORM=offscreen "$program" "$@"; then
    echo "FAILED: $program" >&2
    status=1
  fi
done < "$build/benchmarks.txt"
exit "$status"
