#!/usr/bin/env bash
# Installs the Debian 12 packages Velmoro needs to build, run and test.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
packages=(
    build-essential cmake
    qtbase5-dev libqt5serialport5-dev libqt5serialbus5-dev libqt5serialbus5-plugins
    qttools5-dev qttools5-dev-tools libqcustomplot-dev
    libbenchmark-dev
    fonts-wqy-microhei   # the interface is Chinese; a machine without CJK fonts shows boxes
    qttranslations5-l10n # Qt's own dialogs and buttons in Chinese
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ "${#missing[@]}" -gt 0 ]; then
    $SUDO apt-get update
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${missing[@]}"
fi
