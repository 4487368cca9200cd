# Fresh Debian systems for CI, made with debootstrap from the machine's own
# mirror; sourced by the scripts that need them. Needs root. Everything lives
# in one temporary directory, $work; whatever is mounted under it is
# unmounted, and the directory removed, however the script ends. What
# debootstrap made is kept in the cache outside the clone (scripts/cache.sh),
# keyed by the suite, the packages added and the mirror's current release of
# the suite (its InRelease file), and unpacked from there while that holds.
#
#   chroot_begin NAME        make $work, arm the clean-up
#   chroot_make DIR SUITE [PACKAGES]
#                            a minimal system in $work/DIR, not yet mounted
#   chroot_mount DIR         /proc, /sys, /dev and the resolver inside it
#   in_chroot DIR COMMAND    COMMAND run by sh inside it, in a clean environment

chroot_begin() {
  command -v debootstrap >/dev/null || {
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
  }
  mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n 1)
  mirror=${mirror:-http://deb.debian.org/debian}
  work=$(mktemp -d "${TMPDIR:-/tmp}/accordion-$1.XXXXXX")
  trap chroot_cleanup EXIT
  trap 'exit 130' INT TERM
}

# Whatever is mounted under $work (debootstrap's own mounts too), the deepest
# first.
chroot_mounts() {
  awk -v under="$work/" 'index($2, under) == 1 { print $2 }' /proc/mounts | sort -r
}

chroot_cleanup() {
  status=$?
  set +e
  for m in $(chroot_mounts); do
    umount "$m" || umount -l "$m"
  done
  if [ -n "$(chroot_mounts)" ]; then
    echo "still mounted under $work; left in place" >&2
  else
    rm -rf --one-file-system "$work"
  fi
  exit "$status"
}

chroot_make() {
  . scripts/cache.sh
  release=$(wget -q -O - "$mirror/dists/$2/InRelease" | sha256sum)
  base=$cache/debootstrap/$(cache_key "$2" "${3:-}" "$mirror" "$release" scripts/debian-chroot.sh)
  if cache_use "debootstrap $2${3:+ with $3}" "$base"; then
    mkdir "$work/$1"
    tar -x -p --numeric-owner -f "$base/base.tar" -C "$work/$1"
    return 0
  fi
  echo "debootstrap $2 from $mirror"
  if ! debootstrap --variant=minbase ${3:+--include=$3} "$2" "$work/$1" "$mirror" \
    >"$work/$1.debootstrap.log" 2>&1; then
    tail -n 30 "$work/$1.debootstrap.log" >&2
    exit 1
  fi
  # Two runs at once may make the same base: the last one to finish keeps it.
  tar -c --numeric-owner -f "$base/base.tar.new" -C "$work/$1" .
  mv "$base/base.tar.new" "$base/base.tar"
  cache_done "$base"
}

chroot_mount() {
  for d in /proc /sys /dev /dev/pts; do
    mount --bind "$d" "$work/$1$d"
  done
  cp /etc/resolv.conf "$work/$1/etc/resolv.conf"
}

in_chroot() {
  chroot "$work/$1" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive sh -euc "$2"
}
