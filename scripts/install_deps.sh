#!/usr/bin/env bash
# Installs the Debian packages Soranote needs to build, run and test. Safe to run again.
set -euo pipefail
packages=(
    g++ cmake make pkg-config
    qt6-base-dev qt6-base-dev-tools libqt6printsupport6 libgl-dev libvulkan-dev
    libsqlcipher-dev libssl-dev
    qt6-charts-dev libqt6opengl6-dev
    fonts-ipafont-gothic fonts-noto-cjk qt6-translations-l10n
    libbenchmark-dev
    poppler-utils
    libcups2-dev cups-daemon cups-client cups-bsd cups-filters
    xvfb xauth imagemagick util-linux xdotool libx11-dev
    dpkg-dev file desktop-file-utils appstream lintian man-db
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}" ||
        { "${sudo_cmd[@]}" apt-get update && "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"; }
fi
