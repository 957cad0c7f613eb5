#!/usr/bin/env bash
# Installs the Debian packages Tandrel builds and tests with. Skips apt when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config ccache git
  qt6-base-dev qt6-declarative-dev qt6-websockets-dev qt6-httpserver-dev
  qml6-module-qtqml qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-templates qml6-module-qtqml-workerscript
  qml6-module-qttest qml6-module-qtquick-shapes qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  qt6-networkauth-dev qtkeychain-qt6-dev
  qcoro-qt6-dev libgrpc++-dev protobuf-compiler-grpc libprotobuf-dev protobuf-compiler
  nlohmann-json3-dev libsimdjson-dev libspdlog-dev libboost-stacktrace-dev libsqlite3-dev sqlite3
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev libgstreamer-plugins-bad1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-nice
  libnice-dev libopus-dev libssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libxcb1-dev xvfb xauth openbox xdotool
  dbus gnome-keyring
  fonts-inter libqt6svg6
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All build dependencies are installed."
else
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The sign-in tests run the account service's emulator (npm package firebase-tools, pinned in
# tools/authemulator), which needs Node.js 20 or later. Debian 12's own nodejs is 18: install Node
# from nodejs.org or NodeSource.
emulator="$(cd "$(dirname "$0")/.." && pwd)/tools/authemulator"
node_major=""
if command -v node >/dev/null 2>&1; then
  node_major="$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || true)"
fi
if [ -z "$node_major" ]; then
  echo "WARNING: Node.js is not installed: the sign-in tests that need the auth emulator will be skipped." >&2
  echo "         Install Node.js 20 or later (with npm) to run them." >&2
elif [ "$node_major" -lt 20 ]; then
  echo "ERROR: Node.js $(node --version) is too old for the auth emulator; install Node.js 20 or later." >&2
  exit 1
elif [ ! -f "$emulator/node_modules/.package-lock.json" ] ||
     [ "$emulator/package-lock.json" -nt "$emulator/node_modules/.package-lock.json" ] ||
     [ ! -f "$emulator/node_modules/firebase-tools/package.json" ]; then
  echo "Installing the auth emulator (firebase-tools) in tools/authemulator"
  # Exactly the locked versions, without install scripts: the emulator needs none, and nothing
  # else is run from the registry.
  (cd "$emulator" && npm ci --ignore-scripts --no-audit --no-fund)
fi
