# Cross-compiling the game for the GP2X (ARM920T = ARMv4T, soft float, Linux
# 2.4 with old-ABI system calls) on the console runtime and SDL stack that
# scripts/gp2x-runtime.sh and scripts/gp2x-sdl.sh build; `make gp2x` does it
# all:
#
#   cmake -S . -B build-gp2x -DCMAKE_TOOLCHAIN_FILE=cmake/gp2x-toolchain.cmake \
#         -DGP2X_SYSROOT=build-gp2x/console/sysroot
#   cmake --build build-gp2x --target gp2x
#
# GP2X_SYSROOT (also from the environment) holds the runtime: its compiler
# wrappers in bin/ (Debian's arm-linux-gnueabi compilers on the runtime's
# headers and libraries alone, for -march=armv4t -marm -mfloat-abi=soft,
# linking statically), its libraries under usr/lib and their pkg-config
# files under usr/lib/pkgconfig.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

# try_compile reads this file again in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GP2X_SYSROOT)
if(NOT DEFINED GP2X_SYSROOT)
  set(GP2X_SYSROOT "$ENV{GP2X_SYSROOT}")
endif()
if(NOT GP2X_SYSROOT)
  message(FATAL_ERROR "GP2X_SYSROOT: the console runtime (scripts/gp2x-runtime.sh)")
endif()
get_filename_component(GP2X_SYSROOT "${GP2X_SYSROOT}" ABSOLUTE)
set(GP2X_SYSROOT "${GP2X_SYSROOT}" CACHE PATH "The console runtime and SDL stack")

set(CMAKE_C_COMPILER ${GP2X_SYSROOT}/bin/arm-gp2x-linux-gcc)
set(CMAKE_CXX_COMPILER ${GP2X_SYSROOT}/bin/arm-gp2x-linux-g++)
set(CMAKE_AR arm-linux-gnueabi-ar CACHE FILEPATH "")
set(CMAKE_RANLIB arm-linux-gnueabi-ranlib CACHE FILEPATH "")
set(CMAKE_STRIP arm-linux-gnueabi-strip CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH ${GP2X_SYSROOT})
set(ENV{PKG_CONFIG_SYSROOT_DIR} ${GP2X_SYSROOT})
set(ENV{PKG_CONFIG_LIBDIR} ${GP2X_SYSROOT}/usr/lib/pkgconfig)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The console build: full screen and static; the tests run on a desktop only.
set(GP2X ON CACHE BOOL "Build for the GP2X console (full screen, static)")
set(ACCORDION_TESTS OFF CACHE BOOL "Build the tests and the benchmark")
