#!/bin/sh
# Installs the Debian packages named, the ones that are missing only; with no
# names, those that building, running and testing the game need. Every
# script that needs a package installs it through this one.
#
#   scripts/install-deps.sh [PACKAGE...]
set -e
if [ $# -eq 0 ]; then
  set -- cmake g++ make pkg-config libsdl1.2-dev libsdl-image1.2-dev libsdl-mixer1.2-dev libpng-dev \
    libgtest-dev libbenchmark-dev libsdl1.2-compat desktop-file-utils appstream xvfb xdotool \
    libx11-dev openbox
fi
missing=""
for p in "$@"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
# Another install may hold dpkg's lock for a while; wait for it.
lock="-o DPkg::Lock::Timeout=900"
$sudo apt-get $lock update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get $lock install -y -qq --no-install-recommends $missing
