#!/bin/sh
# Fetches the Debian source packages the console's runtime and SDL stack are
# built from, with an apt state of its own (the machine's package setup is
# left as it is): dietlibc, gcc-12-source (a binary package holding GCC's
# source), libsdl1.2, sdl-mixer1.2, libpng1.6 and zlib. Each is unpacked
# once into DIR/src/NAME, Debian's own patches applied where its packaging is
# served; downloads stay in DIR for the next run.
#
#   scripts/gp2x-sources.sh DIR
set -e
dir=$(realpath -m "$1")
apt=$dir/apt
src=$dir/src
mkdir -p "$src/download"
here=$(cd "$(dirname "$0")" && pwd)
# apt-get or apt-cache, with the apt state in $apt.
debian() { "$here"/private-apt.sh "$apt" - "$@"; }

# A source package's newest version whose upstream tarball the archive
# serves: a security update's files are not always there.
fetched() {
  ls "$src/download/${1}_"*.orig.tar.* "$src/download/${1}_"*.dsc > /dev/null 2>&1
}
fetch_source() {
  name=$1
  fetched "$name" && return 0
  for version in $(debian apt-cache showsrc "$name" | awk '$1 == "Version:" { print $2 }' | sort -urV); do
    (cd "$src/download" && debian apt-get source --download-only "$name=$version" > /dev/null 2>&1) || true
    fetched "$name" && return 0
  done
  echo "gp2x-sources: no version of $name could be fetched" >&2
  exit 1
}

# Into $src/$name: with Debian's patches where its packaging was served
# (dietlibc's is not: its upstream tarball stands alone).
unpack_source() {
  name=$1
  [ -d "$src/$name" ] && return 0
  rm -rf "$src/$name.new"
  dsc=$(ls "$src/download/${name}_"*.dsc | sort -V | tail -n 1)
  if ls "$src/download/${name}_"*.debian.tar.* > /dev/null 2>&1; then
    dpkg-source --no-check -x "$dsc" "$src/$name.new" > /dev/null
    # it leaves links to the upstream tarballs beside the tree
    rm -f "$src/${name}_"*
  else
    mkdir "$src/$name.new"
    tar -xf "$(ls "$src/download/${name}_"*.orig.tar.* | sort -V | tail -n 1)" -C "$src/$name.new" \
      --strip-components=1
  fi
  mv "$src/$name.new" "$src/$name"
}

for name in dietlibc libsdl1.2 sdl-mixer1.2 libpng1.6 zlib; do
  fetch_source "$name"
  unpack_source "$name"
done

# GCC's source for libstdc++: only the parts its build reads.
if ! [ -d "$src/gcc-12" ]; then
  ls "$src/download/"gcc-12-source_*.deb > /dev/null 2>&1 ||
    (cd "$src/download" && debian apt-get download gcc-12-source)
  deb=$(ls "$src/download/"gcc-12-source_*.deb | sort -V | tail -n 1)
  rm -rf "$src/gcc-12.new"
  mkdir "$src/gcc-12.new"
  dpkg-deb --fsys-tarfile "$deb" | tar -xO --wildcards './usr/src/gcc-12/gcc-*.tar.xz' |
    tar -xJ -C "$src/gcc-12.new" --strip-components=1 --wildcards --no-wildcards-match-slash '*/libstdc++-v3' '*/libgcc' '*/include' \
      '*/config' '*/config-ml.in' '*/config.guess' '*/config.sub' '*/config.rpath' '*/install-sh' \
      '*/missing' '*/mkinstalldirs' '*/ltmain.sh' '*/libtool.m4' '*/move-if-change' '*/compile' \
      '*/depcomp' '*/libiberty' '*/gcc/BASE-VER' '*/gcc/DATESTAMP' '*/gcc/DEV-PHASE'
  mv "$src/gcc-12.new" "$src/gcc-12"
fi
