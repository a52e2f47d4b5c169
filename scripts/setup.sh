#!/usr/bin/env bash
# Installs what the build needs, once. Quiet when everything is already there.
set -euo pipefail

packages=(qt6-base-dev qt6-image-formats-plugins libplist-dev libminizip-dev zlib1g-dev
          ninja-build ccache libgtest-dev libbenchmark-dev fonts-dejavu-core cmake g++
          xvfb xdotool desktop-file-utils imagemagick poppler-utils)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
if ! "${sudo[@]}" apt-get update -qq >/tmp/velmora-apt.log 2>&1 ||
   ! "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >>/tmp/velmora-apt.log 2>&1; then
  echo "setup: installing ${missing[*]} failed; see /tmp/velmora-apt.log" >&2
  tail -n 20 /tmp/velmora-apt.log >&2
  exit 1
fi
