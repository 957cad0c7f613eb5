#!/usr/bin/env bash
# Builds and times every benchmark (not part of the tests). The Release build lives in a folder
# of its own, so the test build (scripts/test.sh, build/) keeps its objects and its build type.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TANDREL_BENCH_BUILD_DIR:-$root/build-bench}"
# Let ccache reuse objects across clones in other folders (CI builds a fresh clone each time).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)"
for b in "$build"/bench/*/bench_*; do
  if [ -x "$b" ]; then QT_QPA_PLATFORM=offscreen "$b" "$@"; fi
done
