#!/bin/sh
# Fetches Debian's armel (soft float, little endian ARM) packages the ARM
# build of the game and its tests needs and unpacks them into DIR/sysroot,
# with an apt state of its own: the machine's package setup is left as it
# is. Downloads stay in DIR for the next run.
#
#   scripts/arm-sysroot.sh DIR
set -e
dir=$(realpath -m "$1")
apt=$dir/apt

packages="libc6-dev libstdc++-12-dev libpng-dev zlib1g-dev libsdl1.2-dev libsdl-image1.2-dev
libsdl-mixer1.2-dev libgtest-dev"
"$(dirname "$0")"/private-apt.sh "$apt" armel apt-get install -y --download-only --no-install-recommends $packages >/dev/null

# Made again when a package's version or this script changes.
stamp=$( (cat "$0"; ls "$apt/cache/archives/"*.deb) | md5sum)
if [ "$(cat "$dir/sysroot.stamp" 2>/dev/null)" = "$stamp" ]; then
  echo "   cache: reused the armel sysroot ($dir/sysroot)"
else
  echo "   cache: making the armel sysroot ($dir/sysroot)"
  rm -rf "$dir/sysroot" "$dir/sysroot.stamp"
  mkdir -p "$dir/sysroot"
  ls "$apt/cache/archives/"*.deb | xargs -P 4 -I % dpkg-deb -x % "$dir/sysroot"
  echo "$stamp" > "$dir/sysroot.stamp"
fi

