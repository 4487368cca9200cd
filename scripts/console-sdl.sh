#!/bin/sh
# Builds SDL 1.2 and SDL_mixer 1.2 from Debian's sources as static ARM
# libraries for the console, with only what the console has: framebuffer
# video, OSS audio and the Linux joystick, plus SDL's dummy drivers; no X11,
# PulseAudio, ALSA or other codecs. Compiled for the ARM920T (ARMv4T), soft
# float; installed under usr/ of the console sysroot that scripts/arm-sysroot.sh
# made, beside Debian's static SDL_image and its codecs.
#
#   scripts/console-sdl.sh DIR      (DIR as given to scripts/arm-sysroot.sh)
set -e
dir=$(realpath -m "$1")
root=$dir/console-sysroot
[ -f "$root/usr/lib/libSDL.a" ] && [ -f "$root/usr/lib/libSDL_mixer.a" ] && exit 0

jobs=${JOBS:-$(nproc)}
export CC="arm-linux-gnueabi-gcc --sysroot=$root"
export CFLAGS="-mcpu=arm920t -mfloat-abi=soft -O2"
export PKG_CONFIG_SYSROOT_DIR="$root" PKG_CONFIG_LIBDIR="$root/usr/lib/pkgconfig"

# Each step's output goes to its log, shown when the step fails.
logged() {
  log=$1
  shift
  "$@" > "$log" 2>&1 || { tail -n 40 "$log"; echo "failed: $* (log: $PWD/$log)" >&2; exit 1; }
}

rm -rf "$dir/console-sdl"
mkdir -p "$dir/console-sdl/sdl" "$dir/console-sdl/mixer"
cd "$dir/console-sdl/sdl"
logged configure.log "$(ls -d "$dir/src/"libsdl1.2-*/)configure" \
  --build="$(gcc -dumpmachine)" --host=arm-linux-gnueabi --prefix=/usr \
  --disable-shared --enable-static --enable-video-fbcon --enable-video-dummy \
  --enable-oss --enable-dummyaudio --enable-joystick --enable-pthreads \
  --disable-video-x11 --disable-dga --disable-video-dga --disable-video-directfb \
  --disable-video-ps2gs --disable-video-ps3 --disable-video-ggi --disable-video-svga \
  --disable-video-vgl --disable-video-wscons --disable-video-aalib --disable-video-caca \
  --disable-video-qtopia --disable-video-picogui --disable-video-xbios --disable-video-gem \
  --disable-video-opengl --disable-video-nanox --disable-video-photon --disable-input-tslib \
  --disable-alsa --disable-esd --disable-pulseaudio --disable-arts --disable-nas \
  --disable-diskaudio --disable-cdrom --disable-loadso --disable-sdl-dlopen --disable-pth \
  --disable-assembly --disable-rpath
logged make.log make -j "$jobs"
logged install.log make install DESTDIR="$root"

cd "$dir/console-sdl/mixer"
logged configure.log "$(ls -d "$dir/src/"sdl-mixer1.2-*/)configure" \
  --build="$(gcc -dumpmachine)" --host=arm-linux-gnueabi --prefix=/usr \
  --disable-shared --enable-static --with-sdl-prefix="$root/usr" --disable-sdltest \
  --disable-music-cmd --disable-music-mod --disable-music-mod-modplug --disable-music-midi \
  --disable-music-timidity-midi --disable-music-native-midi --disable-music-fluidsynth-midi \
  --disable-music-ogg --disable-music-flac --disable-music-mp3 --disable-music-mp3-mad-gpl
logged make.log make -j "$jobs" build build/libSDL_mixer.la
logged install.log make install-hdrs install-lib DESTDIR="$root"

# Debian's SDL_image.pc names none of the libraries that its static library
# needs after it.
pc=$root/usr/lib/arm-linux-gnueabi/pkgconfig/SDL_image.pc
grep -q '^Requires.private:' "$pc" || echo "Requires.private: libpng16 libjpeg libtiff-4 libwebp" >> "$pc"
