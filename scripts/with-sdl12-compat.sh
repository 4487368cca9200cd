#!/bin/sh
# Runs a command with sdl12-compat (SDL 1.2 over SDL2, as current desktop
# distributions ship it) in place of classic SDL 1.2: the two are
# ABI-compatible, so the same build runs on either. On Debian 13 the system's
# SDL 1.2 is itself sdl12-compat, and this selects the same library.
set -e
compat=$(ls /usr/lib/*/sdl12-compat/libSDL-1.2.so.1.2.* 2>/dev/null | head -n 1)
if [ -z "$compat" ]; then
  echo "sdl12-compat is not installed (Debian package libsdl1.2-compat)" >&2
  exit 1
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
ln -s "$compat" "$dir/libSDL-1.2.so.0"
LD_LIBRARY_PATH="$dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}" "$@"
