#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. With no display it runs under Xvfb.
# The program starts the DAW simulator beside itself; pass --no-dawsim (or TANDREL_NO_DAWSIM=1)
# to run without it. When no account API key is configured (build setting or environment), the
# account service's emulator is started beside the program on a free loopback port and stopped
# with it; pass --no-auth-emulator (or TANDREL_NO_AUTH_EMULATOR=1) to run without it. Other
# arguments go to the program as they are.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TANDREL_BUILD_DIR:-$root/build}"
# Let ccache reuse objects across clones in other folders (CI builds a fresh clone each time).
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true

switched_on() { [ -n "${1:-}" ] && [ "$1" != "0" ]; }

auth_emulator=1
switched_on "${TANDREL_NO_AUTH_EMULATOR:-}" && auth_emulator=0
args=()
for arg in "$@"; do
  if [ "$arg" = "--no-auth-emulator" ]; then auth_emulator=0; else args+=("$arg"); fi
done

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TANDREL_CMAKE_ARGS:-}
cmake --build "$build" --parallel "$(nproc)" --target tandrel

# The build's account API keys (empty unless the build was given them).
built_key() { sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt" 2>/dev/null | head -n 1; }
if [ -n "${TANDREL_AUTH_EMULATOR_HOST:-}" ] || [ -n "${TANDREL_FIREBASE_API_KEY:-}" ] ||
   [ -n "${TANDREL_FIREBASE_DEV_API_KEY:-}" ] || [ -n "$(built_key TANDREL_FIREBASE_API_KEY)" ] ||
   [ -n "$(built_key TANDREL_FIREBASE_DEV_API_KEY)" ]; then
  auth_emulator=0
fi

emulator_pid=""
stop_emulator() {
  if [ -n "$emulator_pid" ]; then
    kill -INT "$emulator_pid" 2>/dev/null || true
    emulator_pid=""
  fi
}
if [ "$auth_emulator" = 1 ]; then
  if started="$(bash "$root/tools/authemulator/start-emulator.sh")"; then
    emulator_pid="$(sed -n 2p <<<"$started")"
    trap stop_emulator EXIT
    trap 'stop_emulator; exit 130' INT
    trap 'stop_emulator; exit 143' TERM
    # The emulator takes any key; the program needs one to name itself.
    export TANDREL_AUTH_EMULATOR_HOST="$(sed -n 1p <<<"$started")"
    export TANDREL_FIREBASE_API_KEY=local-emulator TANDREL_FIREBASE_DEV_API_KEY=local-emulator
    echo "Sign-in goes to the local auth emulator on $TANDREL_AUTH_EMULATOR_HOST (accounts made there stay on this machine)"
  else
    echo "WARNING: the auth emulator did not start; sign-in will fail without a configured account service" >&2
  fi
fi

run=("$build/bin/tandrel")
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  run=(xvfb-run -a "$build/bin/tandrel")
fi
if [ -z "$emulator_pid" ]; then
  exec "${run[@]}" ${args[@]+"${args[@]}"}
fi
# Not exec'd: the emulator is stopped when the program ends.
"${run[@]}" ${args[@]+"${args[@]}"} &
program=$!
trap 'kill -TERM "$program" 2>/dev/null; wait "$program"; stop_emulator; exit 143' TERM
trap 'kill -INT "$program" 2>/dev/null; wait "$program"; stop_emulator; exit 130' INT
status=0
wait "$program" || status=$?
stop_emulator
exit "$status"
