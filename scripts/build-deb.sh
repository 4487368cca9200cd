#!/bin/sh
# `make deb`: the game as a Debian package, built by Debian's own tools
# against this system's SDL 1.2, from a copy of the source tree in OUT (so the
# tree itself stays clean). Installs what the build needs first, the missing
# packages only (through sudo when not root).
set -eu
cd "$(dirname "$0")/.."
out=${1:-build-deb}
version=$(cat VERSION)
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi

scripts/install-deps.sh dpkg-dev debhelper
if ! dpkg-checkbuilddeps debian/control 2>/dev/null; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y -qq --no-install-recommends ./
fi

src=$out/accordion-$version
rm -rf "$src"
mkdir -p "$src"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # The files of the working tree that git knows or does not ignore.
  git ls-files -z --cached --others --exclude-standard \
    | tar -c --null -T - --ignore-failed-read -f - | tar -x -C "$src"
else
  tar -c --exclude='./build*' --exclude='./obj-*' . | tar -x -C "$src"
fi
(cd "$src" && dpkg-buildpackage -us -uc -b -J"${JOBS:-$(nproc)}")
rm -rf "$src"
ls "$out"/accordion_"$version"_*.deb
