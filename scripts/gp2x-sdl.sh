#!/bin/sh
# Builds the console's SDL stack from Debian's sources, static, with the
# console runtime's compiler (scripts/gp2x-runtime.sh), into DIR/sysroot:
# zlib, libpng, SDL 1.2 (framebuffer and dummy video, OSS and dummy audio,
# the Linux joystick, pthreads; nothing else) with patches/sdl applied, and
# SDL_mixer 1.2 (WAV only). Their pkg-config files (zlib, libpng, sdl,
# SDL_mixer) go to DIR/sysroot/usr/lib/pkgconfig.
#
#   scripts/gp2x-sdl.sh DIR      (after scripts/gp2x-runtime.sh DIR)
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "$1")
src=$dir/src
root=$dir/sysroot
jobs=${JOBS:-$(nproc)}

stamp=$( (cat "$0" "$here"/patches/sdl/*.patch "$root/runtime.stamp"; ls "$src/download") | md5sum | cut -d' ' -f1)
[ "$(cat "$root/sdl.stamp" 2> /dev/null)" = "$stamp" ] && exit 0
rm -rf "$dir/sdl-build" "$root/sdl.stamp"
mkdir -p "$dir/sdl-build"
cd "$dir/sdl-build"

export PATH="$root/bin:$PATH"
export CC=arm-gp2x-linux-gcc AR=arm-linux-gnueabi-ar RANLIB=arm-linux-gnueabi-ranlib
export CFLAGS="-O2" PKG_CONFIG_SYSROOT_DIR="$root" PKG_CONFIG_LIBDIR="$root/usr/lib/pkgconfig"
host="--build=$(gcc -dumpmachine) --host=arm-linux-gnueabi --prefix=/usr --disable-shared --enable-static"

logged() {
  log=$1
  shift
  "$@" > "$log" 2>&1 || { tail -n 40 "$log"; echo "failed: $* (log: $PWD/$log)" >&2; exit 1; }
}

echo "   zlib"
cp -a "$src/zlib" zlib
(cd zlib && logged configure.log ./configure --static --prefix=/usr &&
  logged make.log make -j "$jobs" libz.a && logged install.log make install DESTDIR="$root")

echo "   libpng"
mkdir png
# The ARMv4T has no NEON.
(cd png && logged configure.log "$src/libpng1.6/configure" $host --enable-arm-neon=no &&
  logged make.log make -j "$jobs" && logged install.log make install DESTDIR="$root")

echo "   SDL"
cp -a "$src/libsdl1.2" sdl-src
for p in "$here"/patches/sdl/*.patch; do
  patch -d sdl-src -p1 -s --no-backup-if-mismatch < "$p"
done
mkdir sdl
# Linux 2.4 has no clock_gettime: SDL's ticks then come from gettimeofday.
(cd sdl && logged configure.log ../sdl-src/configure $host \
  --enable-video-fbcon --enable-video-dummy --enable-oss --enable-dummyaudio --enable-joystick \
  --enable-pthreads --enable-pthread-sem --disable-clock_gettime \
  --disable-video-x11 --disable-dga --disable-video-dga --disable-video-directfb \
  --disable-video-ps2gs --disable-video-ps3 --disable-video-ggi --disable-video-svga \
  --disable-video-vgl --disable-video-wscons --disable-video-aalib --disable-video-caca \
  --disable-video-qtopia --disable-video-picogui --disable-video-xbios --disable-video-gem \
  --disable-video-opengl --disable-video-nanox --disable-video-photon --disable-input-tslib \
  --disable-alsa --disable-esd --disable-pulseaudio --disable-arts --disable-nas \
  --disable-diskaudio --disable-cdrom --disable-loadso --disable-sdl-dlopen --disable-pth \
  --disable-assembly --disable-rpath &&
  logged make.log make -j "$jobs" && logged install.log make install DESTDIR="$root")

echo "   SDL_mixer"
mkdir mixer
(cd mixer && logged configure.log "$src/sdl-mixer1.2/configure" $host \
  --with-sdl-prefix="$root/usr" --disable-sdltest --disable-music-cmd --disable-music-mod \
  --disable-music-mod-modplug --disable-music-midi --disable-music-timidity-midi \
  --disable-music-native-midi --disable-music-fluidsynth-midi --disable-music-ogg \
  --disable-music-flac --disable-music-mp3 --disable-music-mp3-mad-gpl &&
  logged make.log make -j "$jobs" build build/libSDL_mixer.la &&
  logged install.log make install-hdrs install-lib DESTDIR="$root" &&
  install -m 644 SDL_mixer.pc "$root/usr/lib/pkgconfig/")

echo "$stamp" > "$root/sdl.stamp"
