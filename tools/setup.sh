#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vimlo need.
# Safe to run again: it only calls apt-get when something is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-svg-dev libxcb1-dev libfontconfig-dev
    libsodium-dev libssl-dev libbenchmark-dev libstemmer-dev
    libespeak-ng-dev espeak-ng-data
    clang-14 libclang-rt-14-dev clang-format
    fonts-dejavu-core python3
    dovecot-imapd
    xvfb openbox x11-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
