#!/usr/bin/env bash
# Starts the account service's emulator (installed here by scripts/install-deps.sh) on a free port
# of 127.0.0.1, its configuration, caches and log in a temporary folder, and waits until it answers.
# Prints two lines: the emulator's "127.0.0.1:<port>" and its process id. Exits non-zero (with the
# reason on stderr) when it cannot run or does not come up.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
script="$here/node_modules/firebase-tools/lib/bin/firebase.js"
command -v node >/dev/null 2>&1 || { echo "Node.js is not installed" >&2; exit 1; }
[ -f "$script" ] || { echo "the auth emulator is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }

home="$(mktemp -d "${TMPDIR:-/tmp}/tandrel-authemulator.XXXXXX")"
# A port the kernel picks free; the emulator binds it a moment later.
port="$(node -e 'const s=require("net").createServer();s.listen(0,"127.0.0.1",()=>{console.log(s.address().port);s.close();});')"
cat >"$home/firebase.json" <<JSON
{"emulators": {"auth": {"host": "127.0.0.1", "port": $port}, "hub": {"host": "127.0.0.1"},
 "logging": {"host": "127.0.0.1"}, "ui": {"enabled": false}}}
JSON
(
  cd "$home"
  export CI=true HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" TMPDIR="$home"
  exec node "$script" emulators:start --only auth --project demo-tandrel >"$home/emulator.log" 2>&1 </dev/null
) &
pid=$!
for _ in $(seq 1 180); do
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
