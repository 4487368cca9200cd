#!/bin/sh
# The emulated console's kernel and busybox, for scripts/ci-gp2x-emulator.sh:
# Debian's Linux 6.1 source configured from allnoconfig with exactly the
# settings in scripts/gp2x-kernel.config, and Debian's armel busybox-static.
# Both are kept in the cache outside the clone (scripts/cache.sh), keyed by
# the two packages' versions, those settings and this script; the kernel is
# built again only when one of them changes. Prints the folder that holds
# zImage, versatile-pb.dtb, gen_init_cpio and busybox on standard output
# (all else goes to standard error).
#
#   scripts/gp2x-kernel.sh
set -e
cd "$(dirname "$0")/.."
. scripts/cache.sh
jobs=${JOBS:-$(nproc)}
settings=$(realpath scripts/gp2x-kernel.config)
seconds() { echo "$(($(date +%s) - $1)) s"; }
fail() {
  echo "kernel: $*" >&2
  exit 1
}

scripts/install-deps.sh gcc-arm-linux-gnueabi binutils-arm-linux-gnueabi gcc libc6-dev make bc bison flex \
  xz-utils >&2

apt=$cache/apt-kernel
scripts/private-apt.sh "$apt" armel apt-get install -y --download-only --no-install-recommends \
  linux-source-6.1 busybox-static > /dev/null
source_deb=$(ls "$apt/cache/archives/"linux-source-6.1_*_all.deb | sort -V | tail -n 1)
busybox_deb=$(ls "$apt/cache/archives/"busybox-static_*_armel.deb | sort -V | tail -n 1)
echo "   $(basename "$source_deb"), $(basename "$busybox_deb")" >&2

# Paths relative to the clone: a clone elsewhere finds the same kernel.
kernel=$cache/kernel/$(cache_key "$(basename "$source_deb")" "$(basename "$busybox_deb")" \
  scripts/gp2x-kernel.config scripts/gp2x-kernel.sh "$(dpkg-query -W gcc-arm-linux-gnueabi)")
if ! cache_use "the emulated console's kernel and busybox" "$kernel" >&2; then
  echo "-- the kernel (allnoconfig and scripts/gp2x-kernel.config), $jobs jobs" >&2
  step=$(date +%s)
  linux=$kernel/linux
  mkdir -p "$linux"
  dpkg-deb --fsys-tarfile "$source_deb" | tar -x -C "$linux" --wildcards '*.tar.xz'
  tar -xf "$linux/usr/src/linux-source-6.1.tar.xz" -C "$linux"
  src=$linux/linux-source-6.1
  make="make -C $src O=$linux/build ARCH=arm CROSS_COMPILE=arm-linux-gnueabi- -j $jobs"
  $make allnoconfig KCONFIG_ALLCONFIG="$settings" > "$kernel/build.log" 2>&1
  for o in $(sed -n 's/^\(CONFIG_[A-Z0-9_]*\)=y$/\1/p' "$settings"); do
    grep -q "^$o=y" "$linux/build/.config" || fail "the kernel's settings lack $o (its dependencies?)"
  done
  for o in $(sed -n 's/^# \(CONFIG_[A-Z0-9_]*\) is not set$/\1/p' "$settings"); do
    ! grep -q "^$o=" "$linux/build/.config" || fail "the kernel's settings have $o (another needs it?)"
  done
  # zImage builds usr/gen_init_cpio too, for the kernel's own initramfs.
  $make zImage dtbs >> "$kernel/build.log" 2>&1 ||
    { tail -n 40 "$kernel/build.log" >&2; fail "the kernel build failed"; }
  cp "$linux/build/arch/arm/boot/zImage" "$linux/build/arch/arm/boot/dts/versatile-pb.dtb" \
    "$linux/build/usr/gen_init_cpio" "$linux/build/.config" "$kernel/"
  rm -rf "$linux"
  dpkg-deb -x "$busybox_deb" "$kernel/busybox"
  cp "$kernel/busybox/bin/busybox" "$kernel/busybox.bin"
  rm -rf "$kernel/busybox"
  mv "$kernel/busybox.bin" "$kernel/busybox"
  cache_done "$kernel"
  echo "   built in $(seconds "$step")" >&2
fi
echo "$kernel"
