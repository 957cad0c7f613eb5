#!/usr/bin/env bash
# Starts the account service's emulator (installed here by scripts/install-deps.sh) on a free port
# of 127.0.0.1, its configuration, caches and log in a temporary folder, and waits until it answers.
# Prints two lines: the emulator's "127.0.0.1:<port>" and its process id. Exits non-zero (with the
# reason on stderr) when it cannot run or does not come up.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# The release for the node on PATH; emulator-folder.sh says why when there is none.
folder="$(bash "$here/emulator-folder.sh")"
script="$folder/node_modules/firebase-tools/lib/bin/firebase.js"
[ -f "$script" ] || { echo "the auth emulator is not installed in $folder (scripts/install-deps.sh installs it)" >&2; exit 1; }

home="$(mktemp -d "${TMPDIR:-/tmp}/tandrel-authemulator.XXXXXX")"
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
cat >"$home/firebase.json" <<JSON
{"emulators": {"auth": {"host": "127.0.0.1", "port": $port},
 "hub": {"host": "127.0.0.1", "port": $hub_port},
 "logging": {"host": "127.0.0.1", "port": $logging_port}, "ui": {"enabled": false}}}
JSON
(
  cd "$home"
  export CI=true HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" TMPDIR="$home"
  exec node "$script" emulators:start --only auth --project demo-tandrel >"$home/emulator.log" 2>&1 </dev/null
) &
pid=$!
# Up to 4 minutes: the release for Node.js 18 takes long to start on a busy machine.
for _ in $(seq 1 480); do
  if curl -fsS --max-time 2 "http://127.0.0.1:$port/" 2>/dev/null | grep -Eq '"ready": *true'; then
    echo "127.0.0.1:$port"
    echo "$pid"
    exit 0
  fi
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done
echo "the auth emulator did not come up; its log:" >&2
tail -n 20 "$home/emulator.log" >&2 || true
kill -INT "$pid" 2>/dev/null || true
exit 1
