#!/usr/bin/env bash
# Shared set-up of ./run and ./test: installs the missing Debian packages of
# scripts/packages.txt, then configures and builds the given preset.
# Usage: scripts/setup.sh PRESET   (prints the build directory on the last line)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
preset=${1:-default}

mapfile -t wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/scripts/packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}" >&2
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}" >&2
fi

if [ "$preset" = default ]; then build="$root/build"; else build="$root/build-$preset"; fi
cmake --preset "$preset" -S "$root" >&2
cmake --build "$build" -j "$(nproc)" >&2
echo "$build"
