#!/bin/sh
# Runs apt-get or apt-cache on Debian's archive with an apt state of its own
# in DIR, for the architecture ARCH (armel) or, with "-", the machine's own:
# the machine's own package setup is left as it is. The machine's mirrors are
# used, their binary packages and their sources.
#
#   scripts/private-apt.sh DIR ARCH|- apt-get|apt-cache ARGUMENTS...
#
# The lists are fetched on the first run and kept in DIR, and fetched again
# when the machine's mirrors change or a day has passed; downloads stay in
# DIR/cache/archives for the next run.
set -e
dir=$(realpath -m "$1")
arch=$2
tool=$3
shift 3
mkdir -p "$dir/parts" "$dir/lists/partial" "$dir/cache/archives/partial"
touch "$dir/status"

for f in /etc/apt/sources.list.d/*.sources; do
  if [ "$arch" = - ]; then
    sed -e 's/^Types:.*/Types: deb deb-src/' "$f"
  else
    sed -e 's/^Types:.*/Types: deb deb-src/' -e "/^Types:/a Architectures: $arch" "$f"
  fi
  echo
done > "$dir/parts/debian.sources.new"
if cmp -s "$dir/parts/debian.sources.new" "$dir/parts/debian.sources"; then
  rm "$dir/parts/debian.sources.new"
else
  mv "$dir/parts/debian.sources.new" "$dir/parts/debian.sources"
  rm -f "$dir/lists/"*Packages* "$dir/lists/"*Sources* "$dir/updated"
fi
[ -n "$(find "$dir/updated" -mmin -1440 2>/dev/null)" ] || rm -f "$dir/updated"

o="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$dir/parts -o Dir::State::Lists=$dir/lists
-o Dir::State::status=$dir/status -o Dir::Cache=$dir/cache -o APT::Sandbox::User=root
-o Debug::NoLocking=1 -qq"
[ "$arch" = - ] || o="$o -o APT::Architecture=$arch -o APT::Architectures::=$arch"
if ! [ -e "$dir/updated" ] || ! ls "$dir/lists/"*Packages* > /dev/null 2>&1; then
  apt-get $o update
  touch "$dir/updated"
fi
exec "$tool" $o "$@"
