#!/bin/sh
# The README's `make test` as a new player meets it on the current Debian
# stable: a fresh Debian 13 (trixie) with only git and make, a fresh clone of
# this repository's HEAD, and everything else installed by the project's own
# scripts. There SDL 1.2 is sdl12-compat over SDL2. Needs root; everything it
# makes lives in one temporary directory, removed at the end.
set -eu
cd "$(dirname "$0")/.."
repo=$(pwd)
commit=$(git rev-parse HEAD)
started=$(date +%s)

command -v debootstrap >/dev/null || {
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
}
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}

work=$(mktemp -d "${TMPDIR:-/tmp}/accordion-debian13.XXXXXX")
root=$work/root

# Whatever is mounted under the new system (debootstrap's own mounts too),
# the deepest first.
mounts() {
  awk -v under="$root/" 'index($2, under) == 1 { print $2 }' /proc/mounts | sort -r
}
cleanup() {
  status=$?
  set +e
  for m in $(mounts); do
    umount "$m" || umount -l "$m"
  done
  if [ -n "$(mounts)" ]; then
    echo "still mounted under $root; left in place" >&2
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

echo "debootstrap trixie from $mirror"
if ! debootstrap --variant=minbase --include=git,make,ca-certificates trixie "$root" "$mirror" \
  >"$work/debootstrap.log" 2>&1; then
  tail -n 30 "$work/debootstrap.log" >&2
  exit 1
fi
for d in /proc /sys /dev /dev/pts; do
  mount --bind "$d" "$root$d"
done
cp /etc/resolv.conf "$root/etc/resolv.conf"

git clone --quiet "$repo" "$root/root/accordion"
git -C "$root/root/accordion" checkout --quiet --detach "$commit"

# A clean environment, as on a machine of its own.
chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
  sh -c "cd /root/accordion && make test${JOBS:+ JOBS=$JOBS}"

echo "Debian 13: make test passed in $(($(date +%s) - started)) s"
