#!/bin/sh
# The README's `make test` as a new player meets it on the current Debian
# stable: a fresh Debian 13 (trixie) with only git and make, a fresh clone of
# this repository's HEAD, and everything else installed by the project's own
# scripts. There SDL 1.2 is sdl12-compat over SDL2. Needs root; everything it
# makes lives in one temporary directory, removed at the end.
set -eu
cd "$(dirname "$0")/.."
. scripts/debian-chroot.sh
repo=$(pwd)
commit=$(git rev-parse HEAD)
started=$(date +%s)

chroot_begin debian13
chroot_make root trixie git,make,ca-certificates
chroot_mount root
git clone --quiet "$repo" "$work/root/root/accordion"
git -C "$work/root/root/accordion" checkout --quiet --detach "$commit"

# A clean environment, as on a machine of its own.
in_chroot root "cd /root/accordion && make test${JOBS:+ JOBS=$JOBS}"

echo "Debian 13: make test passed in $(($(date +%s) - started)) s"
