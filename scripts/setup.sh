#!/usr/bin/env bash
# Shared set-up of ./run and ./test: installs the missing Debian packages of
# scripts/packages.txt, then configures and builds the given preset.
# Usage: scripts/setup.sh [--quiet] PRESET   (prints the build directory on the last line)
# With --quiet the steps' output goes to build.log in the build directory and one line shows
# the progress; a failure prints the log's last lines and its path.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
quiet=false
if [ "${1:-}" = --quiet ]; then quiet=true; shift; fi
preset=${1:-default}
if [ "$preset" = default ]; then build="$root/build"; else build="$root/build-$preset"; fi
log="$build/build.log"
steps=3

if $quiet; then
    mkdir -p "$build"
    : >"$log"
fi

# Shows "setup: step N of 3: WHAT", on one line that each step writes over on a terminal.
step() {
    $quiet || return 0
    if [ -t 2 ]; then
        printf '\r\033[Ksetup: step %s of %s: %s' "$1" "$steps" "$2" >&2
    else
        printf 'setup: step %s of %s: %s\n' "$1" "$steps" "$2" >&2
    fi
}

# Runs a step's command: its output to the log when quiet (a failure shows the log's end),
# else to the terminal.
run() {
    if ! $quiet; then
        "$@" >&2
        return
    fi
    if ! "$@" >>"$log" 2>&1; then
        [ -t 2 ] && printf '\n' >&2
        echo "setup: '$*' failed; the last lines of its log:" >&2
        tail -n 30 "$log" >&2
        echo "setup: the whole log is $log" >&2
        exit 1
    fi
}

step 1 "checking the Debian packages"
mapfile -t wanted < <(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$root/scripts/packages.txt")
missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
    step 1 "installing ${#missing[@]} Debian packages"
    $quiet || echo "setup: installing ${missing[*]}" >&2
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    run "${sudo_cmd[@]}" apt-get update -qq
    run env DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

step 2 "configuring ($preset)"
run cmake --preset "$preset" -S "$root"
step 3 "building into $build (log: $log)"
run cmake --build "$build" -j "$(nproc)"
if $quiet && [ -t 2 ]; then printf '\r\033[K' >&2; fi
echo "$build"
