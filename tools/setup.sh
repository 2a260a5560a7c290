#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when they are missing.
# Non-interactive and idempotent: a machine that has everything is left untouched.
set -euo pipefail

packages=(g++ clang libclang-rt-dev lld cmake ninja-build ccache libgtest-dev libgmock-dev libbenchmark-dev libwxgtk3.2-dev xvfb xauth libcap2-bin)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
