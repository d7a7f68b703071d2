#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang ccache
  libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev
  qt6-base-dev qt6-serialport-dev libgl-dev libsodium-dev pkg-config
  fonts-liberation
  socat lrzsz xvfb xdotool xauth x11-utils x11-apps netpbm desktop-file-utils
  lftp python3-pyftpdlib
  cups-daemon cups-client poppler-utils
  jq
  openssh-server openssh-client sshfs fuse3
)

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive

install_missing() {  # package...
  local p missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  # A fresh machine has no package lists yet; refresh them when an install cannot find a package.
  if ! "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; then
    "${sudo_cmd[@]}" apt-get update
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
  fi
}

install_missing "${packages[@]}"

# The sanitizer and fuzzer runtimes are packaged per clang version: take the installed one's.
clang_major=$(clang --version | sed -nE '1s/.*clang version ([0-9]+)\..*/\1/p')
[ -n "$clang_major" ] || { echo "cannot read the version of clang: $(clang --version | head -n 1)"; exit 1; }
install_missing "libclang-rt-$clang_major-dev" "libfuzzer-$clang_major-dev"
