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
mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
touch "$apt/status"

# The machine's own Debian mirrors, for armel.
for f in /etc/apt/sources.list.d/*.sources; do
  sed -e '/^Types:/a Architectures: armel' "$f"
  echo
done > "$apt/parts/armel.sources.new"
cmp -s "$apt/parts/armel.sources.new" "$apt/parts/armel.sources" && rm "$apt/parts/armel.sources.new" ||
  { mv "$apt/parts/armel.sources.new" "$apt/parts/armel.sources"; rm -f "$apt/lists/"*Packages*; }

o="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$apt/parts -o Dir::State::Lists=$apt/lists
-o Dir::State::status=$apt/status -o Dir::Cache=$apt/cache -o APT::Architecture=armel
-o APT::Architectures::=armel -o APT::Sandbox::User=root -o Debug::NoLocking=1 -qq"
ls "$apt/lists/"*Packages* >/dev/null 2>&1 || apt-get $o update

packages="libc6-dev libstdc++-12-dev libpng-dev zlib1g-dev libsdl1.2-dev libsdl-image1.2-dev
libsdl-mixer1.2-dev libgtest-dev"
apt-get $o install -y --download-only --no-install-recommends $packages >/dev/null

stamp=$(ls "$apt/cache/archives/"*.deb | md5sum)
if [ "$(cat "$dir/sysroot.stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$dir/sysroot" "$dir/sysroot.stamp"
  mkdir -p "$dir/sysroot"
  ls "$apt/cache/archives/"*.deb | xargs -P 4 -I % dpkg-deb -x % "$dir/sysroot"
  echo "$stamp" > "$dir/sysroot.stamp"
fi

