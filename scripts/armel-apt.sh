#!/bin/sh
# Runs apt-get on Debian's armel (soft float, little endian ARM) archive with
# an apt state of its own in DIR: the machine's own package setup is left as
# it is. The machine's mirrors are used, with their sources.
#
#   scripts/armel-apt.sh DIR APT-GET-ARGUMENTS...
#
# The lists are fetched on the first run and kept in DIR; downloads stay in
# DIR/cache/archives for the next run.
set -e
dir=$(realpath -m "$1")
shift
mkdir -p "$dir/parts" "$dir/lists/partial" "$dir/cache/archives/partial"
touch "$dir/status"

for f in /etc/apt/sources.list.d/*.sources; do
  sed -e 's/^Types:.*/Types: deb deb-src/' -e '/^Types:/a Architectures: armel' "$f"
  echo
done > "$dir/parts/armel.sources.new"
cmp -s "$dir/parts/armel.sources.new" "$dir/parts/armel.sources" && rm "$dir/parts/armel.sources.new" ||
  { mv "$dir/parts/armel.sources.new" "$dir/parts/armel.sources"; rm -f "$dir/lists/"*Packages* "$dir/lists/"*Sources*; }

o="-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$dir/parts -o Dir::State::Lists=$dir/lists
-o Dir::State::status=$dir/status -o Dir::Cache=$dir/cache -o APT::Architecture=armel
-o APT::Architectures::=armel -o APT::Sandbox::User=root -o Debug::NoLocking=1 -qq"
ls "$dir/lists/"*Packages* >/dev/null 2>&1 || apt-get $o update
exec apt-get $o "$@"
