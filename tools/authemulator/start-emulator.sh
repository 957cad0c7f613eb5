#!/usr/bin/env bash
# Starts the account service's emulator (installed here by scripts/install-deps.sh) on a free port
# of 127.0.0.1, its configuration, caches and log in a temporary folder, and waits until it answers.
# Prints two lines: the emulator's "127.0.0.1:<port>" and its process id; the folder goes once that
# process has ended, however it is stopped. Exits non-zero (with the reason on stderr) when it
# cannot run or does not come up, or when a stop request (SIGINT, SIGTERM, SIGHUP) comes while it
# starts: the emulator and its folder are gone by then.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# The release for the node on PATH; emulator-folder.sh says why when there is none.
folder="$(bash "$here/emulator-folder.sh")"
script="$folder/node_modules/firebase-tools/lib/bin/firebase.js"
[ -f "$script" ] || { echo "the auth emulator is not installed in $folder (scripts/install-deps.sh installs it)" >&2; exit 1; }

# Ports the kernel picks free (held together, so they differ); the emulator binds them a moment
# later. The hub and the logging server get theirs too: their fixed defaults would collide with a
# second emulator on the machine.
read -r port hub_port logging_port < <(node -e '
const net = require("net");
const servers = [0, 1, 2].map(() => net.createServer());
Promise.all(servers.map(s => new Promise(r => s.listen(0, "127.0.0.1", r)))).then(() => {
  console.log(servers.map(s => s.address().port).join(" "));
  servers.forEach(s => s.close());
});')
# The emulator runs under keep-emulator.sh, in a session of its own so that a stop request to our
# group does not reach it: the keeper removes the emulator's folder once the emulator has ended.
# Until the pid is printed the emulator is ours, and the keeper stops it once this script ends. A
# stop request ends the script at once, but only after the emulator and its folder are gone; a
# second request while that runs changes nothing.
ours=1 stopping=""
stop() {
  [ -z "$stopping" ] || return 0
  stopping=1
  trap '' INT TERM HUP
  if [ -n "$ours" ] && [ -n "${keeper_PID:-}" ]; then
    local keeper_pid=$keeper_PID
    exec {keeper[1]}>&-
    # A request that came just before the line above ran its trap inside this one, and after such
    # a trap bash's `wait` can return at once without reaping the keeper: a short sleep between
    # tries lets bash reap it instead of spinning.
    while kill -0 "$keeper_pid" 2>/dev/null; do
      wait "$keeper_pid" || true
      if kill -0 "$keeper_pid" 2>/dev/null; then sleep 0.05; fi
    done
  fi
  exit "$1"
}
trap 'stop 130' INT
trap 'stop 143' TERM
trap 'stop 129' HUP
coproc keeper { exec setsid bash "$here/keep-emulator.sh" "$script" "$port" "$hub_port" "$logging_port"; }
read -r pid home <&"${keeper[0]}"
# Up to 4 minutes: the release for Node.js 18 takes long to start on a busy machine.
for _ in $(seq 1 480); do
  if curl -fsS --max-time 2 "http://127.0.0.1:$port/" 2>/dev/null | grep -Eq '"ready": *true'; then
    echo "127.0.0.1:$port"
    echo "$pid"
    ours=""
    echo ready >&"${keeper[1]}"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
echo "the auth emulator did not come up; its log:" >&2
tail -n 20 "$home/emulator.log" >&2 || true
stop 1
