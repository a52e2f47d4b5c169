#!/usr/bin/env bash
# Installs what the build needs, once. Quiet when everything is already there.
set -euo pipefail

packages=(qt6-base-dev qt6-image-formats-plugins libplist-dev libminizip-dev zlib1g-dev
          ninja-build ccache lld libgtest-dev libbenchmark-dev fonts-dejavu-core fonts-freefont-ttf cmake g++
          xvfb xdotool desktop-file-utils imagemagick poppler-utils locales xdg-utils python3)

# The decimal-comma locale some test runs use; generated once the locales package is there.
test_locale=de_DE.UTF-8

has_test_locale() {
  locale -a 2>/dev/null | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/' | grep -qx "$(echo "$test_locale" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')"
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && has_test_locale && exit 0

[ ${#missing[@]} -eq 0 ] || echo "setup: installing ${missing[*]}"
sudo=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install ${missing[*]} ${test_locale}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp "${TMPDIR:-/tmp}/velmora-apt.XXXXXX")

# Another installation (an update service, a second set-up) holds the package manager's lock for a
# while; apt gives up at once, so ask again until the lock is free or the bound has passed.
lock_wait=${VELMORA_APT_LOCK_WAIT:-600}
deadline=$((SECONDS + lock_wait))
told=
apt_get() {
  while :; do
    local mark
    mark=$(wc -l <"$log")
    if "${sudo[@]}" apt-get "$@" >>"$log" 2>&1; then
      return 0
    fi
    # An installation cut off earlier leaves dpkg asking to be finished before anything else.
    if tail -n +"$((mark + 1))" "$log" | grep -qi 'dpkg was interrupted'; then
      "${sudo[@]}" dpkg --configure -a >>"$log" 2>&1 || return 1
      continue
    fi
    if ! tail -n +"$((mark + 1))" "$log" | grep -qiE 'could not get lock|unable to lock|unable to acquire'; then
      return 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "setup: the package manager stayed locked by another installation for ${lock_wait} s;" \
           "let it finish (or set VELMORA_APT_LOCK_WAIT to wait longer) and run this again" >&2
      return 2
    fi
    if [ -z "$told" ]; then
      echo "setup: another installation holds the package manager's lock; waiting up to ${lock_wait} s"
      told=1
    fi
    sleep 3
  done
}

status=0
if [ ${#missing[@]} -gt 0 ]; then
  apt_get update -qq && apt_get install -y -qq "${missing[@]}" || status=$?
fi
if [ "$status" -ne 0 ]; then
  if [ "$status" -eq 2 ]; then
    rm -f "$log"
  else
    echo "setup: installing ${missing[*]} failed; see $log" >&2
    tail -n 20 "$log" >&2
  fi
  exit 1
fi
rm -f "$log"

if ! has_test_locale; then
  echo "setup: generating the ${test_locale} locale"
  "${sudo[@]}" sed -i "s/^# *${test_locale} /${test_locale} /" /etc/locale.gen
  grep -q "^${test_locale} " /etc/locale.gen || echo "${test_locale} UTF-8" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
  if ! "${sudo[@]}" locale-gen >/dev/null 2>&1 || ! has_test_locale; then
    echo "setup: generating ${test_locale} failed" >&2
    exit 1
  fi
fi
