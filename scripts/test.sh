#!/usr/bin/env bash
# Installs what is missing, builds everything (tests and benchmarks) and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TANDREL_BUILD_DIR:-$root/build}"
# Let ccache reuse objects across clones in other folders (CI builds a fresh clone each time).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
# Only read by a sanitizer build (TANDREL_CMAKE_ARGS=-DTANDREL_SANITIZE=ON): the leak check at exit
# skips the libraries' own one-time allocations listed in the file.
export LSAN_OPTIONS="suppressions=$root/scripts/lsan-suppressions.txt:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
# GCC 12's runtime takes any dynamic TLS block that starts 16 bytes into a page for one with an old
# glibc's header in front and records the range that "header" names; the leak check at exit then
# scans that range and dies ("Tracer caught signal 11", a fatal error and exit 1 with no leak). The
# GStreamer plugins' threads make such blocks. Off, the blocks are still scanned as the heap memory
# they are, reached through each thread's own TLS.
export ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0${ASAN_OPTIONS:+:$ASAN_OPTIONS}"

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TANDREL_CMAKE_ARGS:-}
cmake --build "$build" --parallel "$(nproc)"
cd "$build"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" --timeout 600
