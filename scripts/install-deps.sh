#!/usr/bin/env bash
# Installs the Debian packages Tandrel builds and tests with. Skips apt when all are present.
# With --check it installs nothing, prints the packages missing and fails when there are any.
# With --no-prompt sudo never asks for a password: an install that needs one fails and says so.
set -euo pipefail
mode="${1:-}"
# A Ctrl-C that apt-get takes to end cleanly after its current package ends this script too.
trap 'exit 130' INT

packages=(
  build-essential cmake ninja-build pkg-config ccache git curl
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
  libxcb1-dev xvfb xauth openbox xdotool x11-utils
  dbus gnome-keyring
  fonts-inter libqt6svg6
)

# The sign-in tests run the account service's emulator on Node.js. Without a node, Debian's own
# nodejs and npm (18 on Debian 12); a node from elsewhere (nodejs.org, NodeSource) is kept as it is.
if ! command -v node >/dev/null 2>&1; then
  packages+=(nodejs npm)
elif ! command -v npm >/dev/null 2>&1; then
  packages+=(npm)
fi

# One query for all of them: a user who is not root waits for this look before anything else.
declare -A installed=()
while read -r name status; do
  if [ "$status" = "install ok installed" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null || true)
missing=()
for p in "${packages[@]}"; do
  if [ -z "${installed[$p]:-}" ]; then missing+=("$p"); fi
done

if [ "$mode" = --check ]; then
  [ ${#missing[@]} -eq 0 ] && exit 0
  echo "${missing[*]}"
  exit 1
fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "All build dependencies are installed."
else
  echo "Installing: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
    if [ "$mode" = --no-prompt ]; then sudo=(sudo -n); fi
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! ${sudo[@]+"${sudo[@]}"} apt-get update -q ||
     ! ${sudo[@]+"${sudo[@]}"} apt-get install -y -q --no-install-recommends "${missing[@]}"; then
    echo "ERROR: could not install: ${missing[*]}" >&2
    echo "Install them with: ${sudo[0]:+sudo }apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
fi

# The emulator (npm package firebase-tools): the release pinned in tools/authemulator for Node.js 20
# and later, the last one that runs on Node.js 18 in tools/authemulator/node18. emulator-folder.sh
# picks it for the node on PATH, or says what to install and the installer fails.
root="$(cd "$(dirname "$0")/.." && pwd)"
emulator="$(bash "$root/tools/authemulator/emulator-folder.sh")"
if [ ! -f "$emulator/node_modules/.package-lock.json" ] ||
   [ "$emulator/package-lock.json" -nt "$emulator/node_modules/.package-lock.json" ] ||
   [ ! -f "$emulator/node_modules/firebase-tools/package.json" ]; then
  echo "Installing the auth emulator (firebase-tools) in ${emulator#"$root/"} for Node.js $(node --version)"
  # Exactly the locked versions, without install scripts: the emulator needs none, and nothing
  # else is run from the registry.
  (cd "$emulator" && npm ci --ignore-scripts --no-audit --no-fund)
fi
