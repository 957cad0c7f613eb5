#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. With no display it runs on an Xvfb
# server of its own, stopped when the program ends.
# The program starts the DAW simulator beside itself; pass --no-dawsim (or TANDREL_NO_DAWSIM=1)
# to run without it. When no account API key is configured (build setting or environment), the
# account service's emulator is started beside the program on a free loopback port and stopped
# with it; pass --no-auth-emulator (or TANDREL_NO_AUTH_EMULATOR=1) to run without it. Other
# arguments go to the program as they are. SIGTERM, SIGINT or SIGHUP to the script is passed on to
# the program, which ends as it does when its window closes (stopping the simulator); then whatever
# was started for it is stopped. A second request ends the program at once and never cuts that
# short.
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

# Started for the program and stopped when it ends: the emulator and, without a display, the X
# server. The emulator is no child of ours (its starter has ended), so it is watched in /proc.
emulator_pid="" starter="" xserver_pid="" xserver_dir=""
running() {
  kill -0 "$1" 2>/dev/null || return 1
  # A zombie has ended: whoever adopted it reaps it.
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 0
  stat="${stat##*) }"
  [ "${stat%% *}" != Z ]
}
stop_process() {
  [ -n "$1" ] || return 0
  kill "-$2" "$1" 2>/dev/null || return 0
  for _ in $(seq 1 100); do
    running "$1" || return 0
    sleep 0.1
  done
  echo "WARNING: process $1 did not end within 10 s of SIG$2; killing it" >&2
  kill -KILL "$1" 2>/dev/null || true
}

# Stop requests only take note and pass themselves on, so none can cut the clean-up short. The
# first one sets the exit code; each goes to the process being waited for (the emulator's starter,
# then the program), or waits for it when it has just been started and its pid is not known yet.
# Taken from the start: without a trap, a SIGINT that comes while a command runs in the foreground
# is dropped once that command ends normally.
code="" requests=0 target="" pending=()
stop_request() {
  requests=$((requests + 1))
  [ -n "$code" ] || code=$2
  if [ -n "$target" ]; then kill "-$1" "$target" 2>/dev/null || true; else pending+=("$1"); fi
}
# From here requests go to `$1`, those that came while it started first. One arriving meanwhile
# finds the target set and goes on itself, so each goes on once.
pass_requests_to() {
  target=$1
  local signal
  for signal in ${pending[@]+"${pending[@]}"}; do kill "-$signal" "$target" 2>/dev/null || true; done
  pending=()
}
stop_if_requested() {
  if [ -n "$code" ]; then exit "$code"; fi
}
# The status of a child of ours. A stop request interrupts `wait` while the child runs on.
wait_for() {
  local seen status
  while :; do
    seen=$requests status=0
    wait "$1" || status=$?
    if [ "$requests" = "$seen" ] || ! kill -0 "$1" 2>/dev/null; then return "$status"; fi
  done
}
stop_started() {
  local status=$?
  # To its end, whatever fails in it. A further request has nothing left to do, and the terminal's
  # Ctrl-C reaches the command running here as well: ignored here, and so by what it runs.
  set +e
  trap '' INT TERM HUP QUIT
  # A starter that has not handed the emulator over stops it, and ends once it is gone.
  if [ -n "$starter" ]; then
    kill -TERM "$starter" 2>/dev/null
    wait_for "$starter"
  fi
  stop_process "$emulator_pid" INT
  stop_process "$xserver_pid" TERM
  if [ -n "$xserver_dir" ]; then rm -rf "$xserver_dir"; fi
  exit "${code:-$status}"
}
trap stop_started EXIT
trap 'stop_request INT 130' INT
trap 'stop_request TERM 143' TERM
trap 'stop_request HUP 129' HUP

bash "$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TANDREL_CMAKE_ARGS:-}
cmake --build "$build" --parallel "$(nproc)" --target tandrel
stop_if_requested

# The build's account API keys (empty unless the build was given them).
built_key() { sed -n "s/^$1:STRING=//p" "$build/CMakeCache.txt" 2>/dev/null | head -n 1; }
if [ -n "${TANDREL_AUTH_EMULATOR_HOST:-}" ] || [ -n "${TANDREL_FIREBASE_API_KEY:-}" ] ||
   [ -n "${TANDREL_FIREBASE_DEV_API_KEY:-}" ] || [ -n "$(built_key TANDREL_FIREBASE_API_KEY)" ] ||
   [ -n "$(built_key TANDREL_FIREBASE_DEV_API_KEY)" ]; then
  auth_emulator=0
fi

if [ "$auth_emulator" = 1 ]; then
  # In the background, so that a stop request reaches the starter at once.
  exec {from_starter}< <(exec bash "$root/tools/authemulator/start-emulator.sh")
  starter=$!
  pass_requests_to "$starter"
  host=""
  read -r host <&"$from_starter" && read -r emulator_pid <&"$from_starter" || true
  exec {from_starter}<&-
  target=""
  wait_for "$starter" || true
  starter=""
  if [ -n "$emulator_pid" ]; then
    # The emulator takes any key; the program needs one to name itself.
    export TANDREL_AUTH_EMULATOR_HOST="$host"
    export TANDREL_FIREBASE_API_KEY=local-emulator TANDREL_FIREBASE_DEV_API_KEY=local-emulator
    echo "Sign-in goes to the local auth emulator on $TANDREL_AUTH_EMULATOR_HOST (accounts made there stay on this machine)"
  elif [ -z "$code" ]; then
    echo "WARNING: the auth emulator did not start; sign-in will fail without a configured account service" >&2
  fi
fi
stop_if_requested

# Xvfb picks a free display and names it on a pipe once it takes clients; only holders of the
# cookie in its authority file may connect. It runs in a session of its own, so a Ctrl-C in the
# terminal leaves it to us: the program still has its display while it ends. It starts with the
# signals as they are, not ignored as a background command's are.
start_xserver() {
  xserver_dir="$(mktemp -d "${TMPDIR:-/tmp}/tandrel-xvfb.XXXXXX")"
  local authority="$xserver_dir/Xauthority" cookie number=""
  cookie="$(mcookie)"
  # The server takes every cookie in the file whatever display its entry names; a client looks
  # its display up, so that entry is added once the number is known. The cookie goes on stdin,
  # never on a command line.
  : >"$authority"
  printf 'add :0 MIT-MAGIC-COOKIE-1 %s\n' "$cookie" | xauth -q -f "$authority" source -
  mkfifo "$xserver_dir/display"
  setsid env --default-signal=INT,QUIT Xvfb -displayfd 3 -auth "$authority" -nolisten tcp \
    -screen 0 1280x1024x24 3>"$xserver_dir/display" </dev/null >"$xserver_dir/xvfb.log" 2>&1 &
  xserver_pid=$!
  read -r -t 30 number <"$xserver_dir/display" || true
  if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    # A stop request cuts the wait short.
    stop_if_requested
    echo "Xvfb did not start; its log:" >&2
    tail -n 20 "$xserver_dir/xvfb.log" >&2 || true
    exit 1
  fi
  printf 'add :%s MIT-MAGIC-COOKIE-1 %s\n' "$number" "$cookie" | xauth -q -f "$authority" source -
  export DISPLAY=":$number" XAUTHORITY="$authority"
}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  start_xserver
fi

program_path="$build/bin/tandrel"
if [ -z "$emulator_pid" ] && [ -z "$xserver_pid" ]; then
  # Nothing to stop afterwards: the program takes requests itself from here.
  trap - INT TERM HUP
  stop_if_requested
  exec "$program_path" ${args[@]+"${args[@]}"}
fi
stop_if_requested
# Not exec'd: what was started for the program is stopped when it ends. A session of its own (the
# simulator it starts shares it), so a request reaches it once, from us, not also from the terminal.
# The program hears the request itself and ends through its own exit path; a second request
# reaches it the same way and ends it at once. A background command starts with SIGINT and SIGQUIT
# ignored; the program needs them as they are, so that a request before it takes them over ends it.
setsid env --default-signal=INT,QUIT "$program_path" ${args[@]+"${args[@]}"} &
program=$!
pass_requests_to "$program"
status=0
wait_for "$program" || status=$?
target=""
exit "$status"
