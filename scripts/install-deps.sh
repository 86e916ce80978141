#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the screenshots need, and the further
# packages named as arguments. Safe to run again: packages already present are left as they are.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qtbase5-dev qtbase5-dev-tools libqt5svg5-dev
    # Qt's own texts (message box buttons, text field menus) in Chinese: qtbase_zh_CN.qm.
    qttranslations5-l10n
    # Tells on X11 whether a compositing manager runs (the search history's shadow needs one).
    libqt5x11extras5-dev
    libqcustomplot-dev
    # The tests and the benchmark of the service clients pack gzip and deflate replies with zlib.
    zlib1g-dev
    fonts-noto-cjk
    xvfb xauth x11-apps imagemagick
    ca-certificates tzdata procps
    # A downloaded installer's code signature is checked with these before it may start.
    osslsigncode openssl
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# The build fetches one header through npm; any npm will do.
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo_cmd apt-get update
    $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
