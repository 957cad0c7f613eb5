#!/usr/bin/env bash
# Prints the folder of the auth emulator release that the `node` on PATH runs: the firebase-tools
# pinned here for Node.js 20 and later, or the last release that runs on Node.js 18 (Debian 12's
# own nodejs) in node18/. Exits non-zero, saying what to install, when there is no node, it does
# not run, or it is too old. The installer, start-emulator.sh and the tests all ask this one script.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
install="install Node.js 18 or later with npm (on Debian: apt-get install nodejs npm), then run scripts/install-deps.sh"

node="$(command -v node || true)"
if [ -z "$node" ]; then
  echo "Node.js is not installed, so the auth emulator cannot run: $install" >&2
  exit 1
fi
status=0
version="$(node -p 'process.versions.node' 2>/dev/null </dev/null)" || status=$?
if [ "$status" -ne 0 ] || ! [[ "$version" =~ ^[0-9]+\.[0-9]+ ]]; then
  echo "the node on PATH ($node) does not run (exit $status), so the auth emulator cannot run: $install" >&2
  exit 1
fi
major="${version%%.*}"
if [ "$major" -ge 20 ]; then
  echo "$here"
elif [ "$major" -ge 18 ]; then
  echo "$here/node18"
else
  echo "Node.js $version ($node) is too old for the auth emulator: $install" >&2
  exit 1
fi
