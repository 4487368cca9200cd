#!/bin/sh
# Builds the C and C++ runtime for the GP2X's own kernel and CPU (Linux 2.4,
# old-ABI system calls, ARM920T = ARMv4T without FPU) into DIR/sysroot:
#
#   - dietlibc from Debian's source, with the changes in patches/dietlibc:
#     old-ABI system calls (swi 0x900000+N), LinuxThreads-style threads (no
#     futex, no TLS, no kernel helper page);
#   - newlib's ARMv4T maths library (libnewlib-arm-none-eabi) and the ARMv4T
#     libgcc of gcc-arm-none-eabi;
#   - libstdc++ from Debian's gcc-12-source, built against the above;
#   - bin/arm-gp2x-linux-gcc and -g++: Debian's arm-linux-gnueabi compilers
#     for -march=armv4t -marm -mfloat-abi=soft on these headers and
#     libraries alone, linking statically.
#
#   scripts/gp2x-runtime.sh DIR      (after scripts/gp2x-sources.sh DIR)
#
# A second run with the same sources, patches and script rebuilds nothing.
set -e
here=$(cd "$(dirname "$0")/.." && pwd)
dir=$(realpath -m "$1")
src=$dir/src
root=$dir/sysroot
jobs=${JOBS:-$(nproc)}

stamp=$( (cat "$0" "$here"/patches/dietlibc/*.patch; ls "$src/download") | md5sum | cut -d' ' -f1)
[ "$(cat "$root/runtime.stamp" 2> /dev/null)" = "$stamp" ] && exit 0
rm -rf "$root" "$dir/runtime-build"
mkdir -p "$root/bin" "$root/usr/lib" "$root/usr/include" "$dir/runtime-build"
cd "$dir/runtime-build"

# Each step's output goes to its log, shown when the step fails.
logged() {
  log=$1
  shift
  "$@" > "$log" 2>&1 || { tail -n 40 "$log"; echo "failed: $* (log: $PWD/$log)" >&2; exit 1; }
}

cpu="-march=armv4t -marm -mfloat-abi=soft"

echo "   dietlibc"
cp -a "$src/dietlibc" dietlibc
for p in "$here"/patches/dietlibc/*.patch; do
  patch -d dietlibc -p1 -s --no-backup-if-mismatch < "$p"
done
# Built with __ARM_EABI__ undefined: its system calls then take the old ABI's
# path, the number in the swi instruction; the C calling convention stays
# the compiler's (AAPCS), the same as the programs'.
logged dietlibc.log make -C dietlibc -j "$jobs" ARCH=arm CROSS=arm-linux-gnueabi- \
  CFLAGS="-pipe -nostdinc -D_REENTRANT -Os $cpu -U__ARM_EABI__ -fno-stack-protector -fno-builtin" \
  bin-arm/start.o bin-arm/dietlibc.a bin-arm/libpthread.a
cp -r dietlibc/include/. "$root/usr/include/"
cp dietlibc/bin-arm/start.o dietlibc/bin-arm/libpthread.a "$root/usr/lib/"
cp dietlibc/bin-arm/dietlibc.a "$root/usr/lib/libc.a"

echo "   newlib's libm and the ARMv4T libgcc"
libm=/usr/lib/arm-none-eabi/lib/libm.a
libgcc=$(arm-none-eabi-gcc $cpu -print-libgcc-file-name)
for lib in "$libm" "$libgcc"; do
  readelf -A "$lib" | grep -q "Tag_CPU_arch: v4T" || { echo "$lib: not ARMv4T" >&2; exit 1; }
done
cp "$libm" "$libgcc" "$root/usr/lib/"

# Linux's own headers (the framebuffer's, the sound card's, the joystick's),
# from Debian's linux-libc-dev-armel-cross, come after the C library's; then
# the compiler's own (stddef.h's kin, arm_acle.h).
mkdir -p "$root/usr/include/kernel"
for d in linux asm asm-generic; do
  cp -r "/usr/arm-linux-gnueabi/include/$d" "$root/usr/include/kernel/"
done
gccinclude=$(arm-linux-gnueabi-gcc -print-file-name=include)
cat > "$root/bin/arm-gp2x-linux-gcc" <<EOF
#!/bin/sh
# The console's compiler: Debian's arm-linux-gnueabi compiler for the ARMv4T,
# on the runtime in $root alone; programs link statically.
root=$root
EOF
cat >> "$root/bin/arm-gp2x-linux-gcc" <<'EOF'
cpu="-march=armv4t -marm -mfloat-abi=soft -fno-stack-protector"
case $0 in
  *++)
    driver=arm-linux-gnueabi-g++
    include="-nostdinc -nostdinc++ -isystem $root/usr/include/c++ -isystem $root/usr/include/c++/arm-linux-musleabi"
    libs="-lc -lm -lgcc"
    [ -f "$root/usr/lib/libstdc++.a" ] && libs="-lstdc++ $libs"
    ;;
  *)
    driver=arm-linux-gnueabi-gcc
    include="-nostdinc"
    libs="-lc -lm -lgcc"
    ;;
esac
EOF
cat >> "$root/bin/arm-gp2x-linux-gcc" <<EOF
include="\$include -isystem \$root/usr/include -isystem \$root/usr/include/kernel -isystem $gccinclude"
EOF
cat >> "$root/bin/arm-gp2x-linux-gcc" <<'EOF'
for arg in "$@"; do
  case $arg in -c | -S | -E | -M | -MM) exec $driver $cpu $include "$@" ;; esac
done
# arm-none-eabi's libgcc and newlib's libm are built with short enums: none
# crosses their interfaces, so the linker's note about it is left out.
exec $driver $cpu $include -nostdlib -static -Wl,--no-enum-size-warning -Wl,-z,noexecstack \
  -L"$root/usr/lib" "$root/usr/lib/start.o" "$@" -Wl,--start-group -lpthread $libs -Wl,--end-group
EOF
chmod +x "$root/bin/arm-gp2x-linux-gcc"
ln -s arm-gp2x-linux-gcc "$root/bin/arm-gp2x-linux-g++"
export PATH="$root/bin:$PATH"

echo "   libstdc++"
# Its gthreads test reads libgcc's gthr-default.h from the build's libgcc/,
# as in a whole GCC build; POSIX threads are what the console has.
mkdir -p gcc/libgcc gcc/libstdc++-v3
cp "$src/gcc-12/libgcc/gthr-posix.h" gcc/libgcc/gthr-default.h
cd gcc/libstdc++-v3
# arm-linux-musleabi: a Linux that is not glibc, so libstdc++ takes its
# generic OS layer.
logged configure.log "$src/gcc-12/libstdc++-v3/configure" --host=arm-linux-musleabi \
  --build="$(gcc -dumpmachine)" --prefix=/usr --with-gxx-include-dir=/usr/include/c++ \
  CC=arm-gp2x-linux-gcc CXX=arm-gp2x-linux-g++ AR=arm-linux-gnueabi-ar \
  RANLIB=arm-linux-gnueabi-ranlib NM=arm-linux-gnueabi-nm CFLAGS=-O2 CXXFLAGS=-O2 \
  --disable-shared --enable-static --disable-multilib --disable-nls --disable-tls \
  --disable-linux-futex --enable-clocale=generic --enable-cstdio=stdio \
  --disable-libstdcxx-filesystem-ts --disable-libstdcxx-backtrace --disable-libstdcxx-pch
grep -q "^#define _GLIBCXX_HAS_GTHREADS 1" config.h || { echo "libstdc++ without threads" >&2; exit 1; }
# Linux 2.4 has no clock_gettime: the clocks then read gettimeofday.
sed -i -e '/^#define _GLIBCXX_USE_CLOCK_MONOTONIC/d' -e '/^#define _GLIBCXX_USE_CLOCK_REALTIME/d' config.h
logged make.log make -j "$jobs"
logged install.log make install DESTDIR="$dir/runtime-build/stdc++"
cp -r "$dir/runtime-build/stdc++/usr/include/c++" "$root/usr/include/"
cp "$dir/runtime-build/stdc++/usr/lib/libstdc++.a" "$dir/runtime-build/stdc++/usr/lib/libsupc++.a" \
  "$root/usr/lib/"

echo "$stamp" > "$root/runtime.stamp"
