# Cross-compiling the game for the GP2X (ARM920T, soft float, ARM Linux):
#
#   cmake -S . -B build-gp2x -DCMAKE_TOOLCHAIN_FILE=cmake/gp2x-toolchain.cmake \
#         -DGP2X_PREFIX=arm-open2x-linux- -DGP2X_ROOT=/opt/open2x
#   cmake --build build-gp2x --target gp2x
#
# GP2X_PREFIX is the tools' prefix, GP2X_ROOT the folder holding bin/ with the
# tools (empty when they are on PATH) and GP2X_SYSROOT the target's root with
# SDL 1.2, SDL_image and SDL_mixer built for the console, their static
# libraries and pkg-config files under usr/lib, or under usr/lib/TRIPLE as in
# Debian's multiarch layout (TRIPLE: the prefix without its last dash). All
# three may also come from the environment. The compiler must know C++17.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

# try_compile reads this file again in a project of its own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES GP2X_PREFIX GP2X_ROOT GP2X_SYSROOT)

if(NOT DEFINED GP2X_PREFIX)
  if(DEFINED ENV{GP2X_PREFIX})
    set(GP2X_PREFIX $ENV{GP2X_PREFIX})
  else()
    set(GP2X_PREFIX arm-open2x-linux-)
  endif()
endif()
if(NOT DEFINED GP2X_ROOT)
  set(GP2X_ROOT "$ENV{GP2X_ROOT}")
endif()
if(NOT DEFINED GP2X_SYSROOT)
  set(GP2X_SYSROOT "$ENV{GP2X_SYSROOT}")
endif()
set(GP2X_PREFIX "${GP2X_PREFIX}" CACHE STRING "Prefix of the GP2X cross tools")
set(GP2X_ROOT "${GP2X_ROOT}" CACHE PATH "Folder whose bin/ holds the GP2X cross tools")
set(GP2X_SYSROOT "${GP2X_SYSROOT}" CACHE PATH "The console's root with its libraries")

if(GP2X_ROOT)
  set(tools ${GP2X_ROOT}/bin/${GP2X_PREFIX})
else()
  set(tools ${GP2X_PREFIX})
endif()
set(CMAKE_C_COMPILER ${tools}gcc)
set(CMAKE_CXX_COMPILER ${tools}g++)
set(CMAKE_AR ${tools}ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${tools}ranlib CACHE FILEPATH "")
set(CMAKE_STRIP ${tools}strip CACHE FILEPATH "")

set(CMAKE_C_FLAGS_INIT "-mcpu=arm920t -mfloat-abi=soft")
set(CMAKE_CXX_FLAGS_INIT "-mcpu=arm920t -mfloat-abi=soft")

if(GP2X_SYSROOT)
  set(CMAKE_SYSROOT ${GP2X_SYSROOT})
  set(CMAKE_FIND_ROOT_PATH ${GP2X_SYSROOT})
  set(ENV{PKG_CONFIG_SYSROOT_DIR} ${GP2X_SYSROOT})
  string(REGEX REPLACE "-$" "" triple "${GP2X_PREFIX}")
  set(ENV{PKG_CONFIG_LIBDIR} ${GP2X_SYSROOT}/usr/lib/pkgconfig:${GP2X_SYSROOT}/usr/lib/${triple}/pkgconfig:${GP2X_SYSROOT}/usr/share/pkgconfig)
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The console build: full screen and static; the tests run on a desktop only.
set(GP2X ON CACHE BOOL "Build for the GP2X console (full screen, static)")
set(ACCORDION_TESTS OFF CACHE BOOL "Build the tests and the benchmark")
