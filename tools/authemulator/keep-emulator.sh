#!/usr/bin/env bash
# Runs the auth emulator for start-emulator.sh, which starts this in a session of its own, and
# removes the emulator's folder (configuration, caches, log) once the emulator has ended, however
# it was stopped: SIGINT, or SIGKILL from a stopper that gave up waiting. The folder is made here,
# so no one but this script ever owns it.
# Arguments: the emulator's entry script and its auth, hub and logging ports. Prints the emulator's
# pid and folder on one line, then reads the starter's word: "ready" hands the emulator over to
# whoever the starter gives its pid. The end of input without it (the starter failed, or was
# stopped or killed while the emulator started) stops the emulator here.
set -uo pipefail
# The starter may be gone before it reads the line; the emulator is still stopped below.
trap '' PIPE
script="$1" port="$2" hub_port="$3" logging_port="$4"

home="$(mktemp -d "${TMPDIR:-/tmp}/tandrel-authemulator.XXXXXX")" || exit 1
cat >"$home/firebase.json" <<JSON
{"emulators": {"auth": {"host": "127.0.0.1", "port": $port},
 "hub": {"host": "127.0.0.1", "port": $hub_port},
 "logging": {"host": "127.0.0.1", "port": $logging_port}, "ui": {"enabled": false}}}
JSON
(
  cd "$home" || exit 1
  export CI=true HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" TMPDIR="$home"
  exec node "$script" emulators:start --only auth --project demo-tandrel >"$home/emulator.log" 2>&1 </dev/null
) &
emulator=$!
echo "$emulator $home"

word=""
read -r word
exec </dev/null >/dev/null 2>&1
if [ "$word" != ready ]; then
  # As the run command stops one handed to it. Ours to reap, so it is gone once it has ended.
  kill -INT "$emulator"
  for _ in $(seq 1 100); do
    kill -0 "$emulator" || break
    sleep 0.1
  done
  kill -KILL "$emulator"
fi
wait "$emulator"
rm -rf "$home"
