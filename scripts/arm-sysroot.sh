#!/bin/sh
# Fetches Debian's armel (soft float, little endian ARM) packages the ARM
# builds need and unpacks them into sysroots, with an apt state of its own:
# the machine's package setup is left as it is. Also fetches the sources of
# SDL 1.2 and SDL_mixer 1.2 for the console's static libraries.
#
#   scripts/arm-sysroot.sh DIR
#
# DIR/sysroot: every package, for the ARM build of the game and its tests.
# DIR/console-sysroot: the same without Debian's SDL and SDL_mixer, which
#   cannot link statically; scripts/console-sdl.sh installs ours there.
# DIR/src: the two source packages. Downloads stay in DIR for the next run.
set -e
dir=$(realpath -m "$1")
apt=$dir/apt
mkdir -p "$apt/parts" "$apt/lists/partial" "$apt/cache/archives/partial"
touch "$apt/status"

# The machine's own Debian mirrors, for armel and with their sources.
for f in /etc/apt/sources.list.d/*.sources; do
  sed -e 's/^Types:.*/Types: deb deb-src/' -e '/^Types:/a Architectures: armel' "$f"
  echo
done > "$apt/parts/armel.sources.new"
cmp -s "$apt/parts/armel.sources.new" "$apt/parts/armel.sources" && rm "$apt/parts/armel.sources.new" ||
  { mv "$apt/parts/armel.sources.new" "$apt/parts/armel.sources"; rm -f "$apt/lists/"*Packages* "$apt/lists/"*Sources*; }

o="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$apt/parts -o Dir::State::Lists=$apt/lists
-o Dir::State::status=$apt/status -o Dir::Cache=$apt/cache -o APT::Architecture=armel
-o APT::Architectures::=armel -o APT::Sandbox::User=root -o Debug::NoLocking=1 -qq"
ls "$apt/lists/"*Packages* >/dev/null 2>&1 || apt-get $o update

# SDL_image's static library needs its codecs' static libraries as well.
packages="libc6-dev libstdc++-12-dev libpng-dev zlib1g-dev libsdl1.2-dev libsdl-image1.2-dev
libsdl-mixer1.2-dev libgtest-dev libjpeg62-turbo-dev libtiff-dev libwebp-dev"
apt-get $o install -y --download-only --no-install-recommends $packages >/dev/null

stamp=$(ls "$apt/cache/archives/"*.deb | md5sum)
if [ "$(cat "$dir/sysroot.stamp" 2>/dev/null)" != "$stamp" ]; then
  rm -rf "$dir/sysroot" "$dir/console-sysroot" "$dir/sysroot.stamp"
  mkdir -p "$dir/console-sysroot"
  ls "$apt/cache/archives/"*.deb | grep -Ev '/(libsdl1\.2|libsdl-mixer1\.2)' |
    xargs -P 4 -I % dpkg-deb -x % "$dir/console-sysroot"
  cp -al "$dir/console-sysroot" "$dir/sysroot"
  for deb in "$apt/cache/archives/"libsdl1.2*.deb "$apt/cache/archives/"libsdl-mixer1.2*.deb; do
    dpkg-deb -x "$deb" "$dir/sysroot"
  done
  echo "$stamp" > "$dir/sysroot.stamp"
fi

mkdir -p "$dir/src"
if ! ls -d "$dir/src/"libsdl1.2-*/ "$dir/src/"sdl-mixer1.2-*/ >/dev/null 2>&1; then
  (cd "$dir/src" && apt-get $o source libsdl1.2 sdl-mixer1.2 >/dev/null)
fi
