#!/usr/bin/env bash
# Installs the Debian packages of the lists named (run, test, package, check:
# scripts/packages-NAME.txt) that are not installed yet.
#
#   scripts/install-deps.sh run test
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -gt 0 ] || set -- run
missing=()
for list in "$@"; do
    [ -f "$here/packages-$list.txt" ] || { echo "no package list $here/packages-$list.txt" >&2; exit 2; }
    while read -r pkg; do
        case "$pkg" in ''|'#'*) continue ;; esac
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done < "$here/packages-$list.txt"
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
