# The game, its tools and its tests built for ARM Linux with Debian's cross
# compiler (g++-arm-linux-gnueabi), for the console's CPU, and run under
# qemu-user; scripts/ci-arm.sh builds and runs them so:
#
#   cmake -S . -B build-arm/desktop -DCMAKE_TOOLCHAIN_FILE=cmake/armel-toolchain.cmake \
#         -DARM_SYSROOT=build-arm/sysroot
#
# ARM_SYSROOT holds Debian's armel packages unpacked (libraries and pkg-config
# files under usr/lib/arm-linux-gnueabi). Debian's C and C++ runtime is built
# for ARMv5TE, so the programs run under qemu-arm's arm926, not the console's
# ARMv4T ARM920T; the game's own code is compiled for the ARM920T.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ARM_SYSROOT)
if(NOT DEFINED ARM_SYSROOT)
  set(ARM_SYSROOT "$ENV{ARM_SYSROOT}")
endif()
if(NOT ARM_SYSROOT)
  message(FATAL_ERROR "ARM_SYSROOT: the unpacked armel packages (scripts/arm-sysroot.sh)")
endif()
get_filename_component(ARM_SYSROOT "${ARM_SYSROOT}" ABSOLUTE)
set(ARM_SYSROOT "${ARM_SYSROOT}" CACHE PATH "Debian's armel packages, unpacked")

set(CMAKE_C_COMPILER arm-linux-gnueabi-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabi-g++)
set(CMAKE_C_FLAGS_INIT "-mcpu=arm920t -mfloat-abi=soft")
set(CMAKE_CXX_FLAGS_INIT "-mcpu=arm920t -mfloat-abi=soft")

set(CMAKE_SYSROOT ${ARM_SYSROOT})
set(CMAKE_FIND_ROOT_PATH ${ARM_SYSROOT})
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${ARM_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR}
    ${ARM_SYSROOT}/usr/lib/arm-linux-gnueabi/pkgconfig:${ARM_SYSROOT}/usr/share/pkgconfig)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm;-cpu;arm926;-L;${ARM_SYSROOT})
# Debian has no ARM build of Google Benchmark.
set(ACCORDION_BENCH OFF CACHE BOOL "Build the benchmark with the tests (needs Google Benchmark)")
