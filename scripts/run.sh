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
# run_dir holds what a step tells the script (the packages missing).
emulator_pid="" starter="" xserver_pid="" xserver_dir="" run_dir=""
running() {
  kill -0 "$1" 2>/dev/null || return 1
  # A zombie has ended: whoever adopted it reaps it.
  local stat
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 0
  stat="${stat##*) }"
  [ "${stat%% *}" != Z ]
}
# Waits up to 10 s for a process, or a process group ("-pgid"), to end; then kills it, saying so
# as `$2` ("process 123 did not end within 10 s of SIGINT").
ended_or_killed() {
  for _ in $(seq 1 100); do
    case $1 in
      -*) kill -0 -- "$1" 2>/dev/null || return 0 ;;
      *) running "$1" || return 0 ;;
    esac
    sleep 0.1
  done
  echo "WARNING: $2; killing it" >&2
  kill -KILL -- "$1" 2>/dev/null || true
}
stop_process() {
  [ -n "$1" ] || return 0
  kill "-$2" "$1" 2>/dev/null || return 0
  ended_or_killed "$1" "process $1 did not end within 10 s of SIG$2"
}

# Stop requests only take note and pass themselves on, so none can cut the clean-up short. The
# first one sets the exit code; each goes to what is being waited for (a step's process group, the
# password prompt, the emulator's starter, then the program), or waits for it when it has just been
# started and its pid is not known yet. Taken from the start: without a trap, a SIGINT that comes
# while a command runs in the foreground is dropped once that command ends normally. Nothing long
# runs in the foreground, as bash runs a trap only once the foreground command has ended.
code="" traps=0 target="" pending=()
# A step's group ("-pid") hears SIGINT, as from a terminal's Ctrl-C: apt then ends cleanly between
# two packages and ninja stops its compilers. A process hears SIGINT as SIGTERM: a background
# command ignores SIGINT until `env` has set it back, two execs after the fork, and the program
# and the starter take SIGTERM as they take SIGINT. SIGCONT follows, as the request must reach a
# step that Ctrl-Z stopped.
pass_on() {
  local signal=$1
  case $target in
    -*) signal=INT ;;
    *) if [ "$signal" = INT ]; then signal=TERM; fi ;;
  esac
  kill "-$signal" -- "$target" 2>/dev/null || true
  kill -CONT -- "$target" 2>/dev/null || true
}
stop_request() {
  traps=$((traps + 1))
  [ -n "$code" ] || code=$2
  if [ -n "$target" ]; then pass_on "$1"; else pending+=("$1"); fi
}
# Ctrl-Z stops the step with the script, as at any build in a terminal: the step has a group of its
# own, which the terminal's Ctrl-Z does not reach. `fg` (or `bg`) goes on with both.
suspend_request() {
  traps=$((traps + 1))
  local step=""
  case $target in -*) step=$target ;; esac
  if [ -n "$step" ]; then kill -TSTP -- "$step" 2>/dev/null || true; fi
  kill -STOP $$
  if [ -n "$step" ]; then kill -CONT -- "$step" 2>/dev/null || true; fi
}
# From here requests go to `$1`, those that came while it started first. One arriving meanwhile
# finds the target set and goes on itself, so each goes on once.
pass_requests_to() {
  target=$1
  local signal
  for signal in ${pending[@]+"${pending[@]}"}; do pass_on "$signal"; done
  pending=()
}
stop_if_requested() {
  if [ -n "$code" ]; then exit "$code"; fi
}
# The status of a child of ours. A trapped signal interrupts `wait` while the child runs on; waited
# for again, a child that has ended meanwhile gives its own status.
wait_for() {
  local seen status
  while :; do
    seen=$traps status=0
    wait "$1" || status=$?
    if [ "$traps" = "$seen" ]; then return "$status"; fi
  done
}
# Runs a step (the package check, install, configure, build) in the background, in a process group
# of its own, so a request stops it and all it started at once; then ends the run if one came. Job
# control, on while it starts, makes the group before the step runs and leaves its SIGINT as it is
# (`env` restores it too when the script itself came with it ignored). It writes to the terminal
# from the background even under `stty tostop` (or to `$step_output` when that is set), and reads
# nothing.
run_step() {
  local out
  if [ -n "${step_output:-}" ]; then exec {out}>"$step_output"; else exec {out}>&1; fi
  set -m
  (trap '' TTOU; exec env --default-signal=INT,QUIT "$@") </dev/null >&"$out" {out}>&- &
  local step=$! status=0
  set +m
  exec {out}>&-
  pass_requests_to "-$step"
  wait_for "$step" || status=$?
  target=""
  # What a stopped step started may outlive it a moment (ninja stopping its compilers).
  if [ -n "$code" ]; then
    ended_or_killed "-$step" "what the stopped step started did not end within 10 s"
  fi
  stop_if_requested
  return "$status"
}
# sudo asks for its password on the terminal, in the foreground, which a step in the background
# cannot do. It runs in the script's own group, so the terminal is still its to read and a Ctrl-C
# reaches it; a request to the script alone reaches it too, as the script does not wait in the
# foreground.
ask_for_sudo() {
  env --default-signal=INT,QUIT sudo -v &
  local asker=$! status=0
  pass_requests_to "$asker"
  wait_for "$asker" || status=$?
  target=""
  return "$status"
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
  if [ -n "$run_dir" ]; then rm -rf "$run_dir"; fi
  exit "${code:-$status}"
}
trap stop_started EXIT
trap 'stop_request INT 130' INT
trap 'stop_request TERM 143' TERM
trap 'stop_request HUP 129' HUP
trap suspend_request TSTP

# A user who is not root installs through sudo. What is missing is found first, in a step a request
# stops at once; the password, when one is needed, is asked then, once. Refused, the run ends and
# says what to install; the install step itself never asks (`--no-prompt`).
if [ "$(id -u)" -ne 0 ]; then
  run_dir="$(mktemp -d "${TMPDIR:-/tmp}/tandrel-run.XXXXXX")"
  status=0
  step_output="$run_dir/missing" run_step bash "$root/scripts/install-deps.sh" --check || status=$?
  if [ "$status" -eq 1 ]; then
    missing="$(cat "$run_dir/missing")"
    # Refused, or stopped at the prompt: either way the user learns what was to be installed.
    if ! sudo -n true 2>/dev/null && ! ask_for_sudo; then
      echo "ERROR: these packages are missing and sudo gave no right to install them: $missing" >&2
      echo "Install them with: sudo apt-get install --no-install-recommends $missing" >&2
      echo "and run $0 again." >&2
      exit "${code:-1}"
    fi
    stop_if_requested
  elif [ "$status" -ne 0 ]; then
    exit "$status"
  fi
fi
run_step bash "$root/scripts/install-deps.sh" --no-prompt
run_step cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${TANDREL_CMAKE_ARGS:-}
run_step cmake --build "$build" --parallel "$(nproc)" --target tandrel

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
  # In short reads, between which a request ends the wait: bash runs a trap during a read but goes
  # on reading. Opened for writing too, so the open never waits for the server's end.
  local from_server
  exec {from_server}<>"$xserver_dir/display"
  # A read cut short keeps what it got: the server may write the number and the newline apart.
  local part
  for _ in $(seq 1 150); do
    stop_if_requested
    part=""
    if read -r -t 0.2 part <&"$from_server"; then
      number+=$part
      break
    fi
    number+=$part
    running "$xserver_pid" || break
  done
  exec {from_server}<&-
  stop_if_requested
  if ! [[ "$number" =~ ^[0-9]+$ ]]; then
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
