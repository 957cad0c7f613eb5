#!/usr/bin/env bash
# Builds and times every benchmark (not part of the tests).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TANDREL_BUILD_DIR:-$root/build}"
# Let ccache reuse objects across clones in other folders (CI builds a fresh clone each time).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$(nproc)"
for b in "$build"/bench/*/bench_*; do
  [ -x "$b" ] && QT_QPA_PLATFORM=offscreen "$b" "$@"
done
