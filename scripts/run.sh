#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. With no display it runs under Xvfb.
# The program starts the DAW simulator beside itself; pass --no-dawsim (or TANDREL_NO_DAWSIM=1)
# to run without it. Other arguments go to the program as they are.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TANDREL_BUILD_DIR:-$root/build}"
# Let ccache reuse objects across clones in other folders (CI builds a fresh clone each time).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TANDREL_CMAKE_ARGS:-}
cmake --build "$build" --parallel "$(nproc)" --target tandrel
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a "$build/bin/tandrel" "$@"
fi
exec "$build/bin/tandrel" "$@"
