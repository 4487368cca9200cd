#!/bin/sh
# Makes the pictures in docs/ that docs/pictures.txt lists, with the game's
# own snapshot tool: into docs/ itself (`make screenshots`) or into OUT.
#
#   scripts/screenshots.sh [OUT [SNAPSHOT...]]     (after `make build`)
#
# SNAPSHOT is the command that runs the tool, an emulator's words first where
# there is one; by default build/accordion-snapshot.
set -e
out=${1:-docs}
[ $# -gt 0 ] && shift
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
cd "$(dirname "$0")/.."
[ $# -gt 0 ] || set -- build/accordion-snapshot
mkdir -p "$out"
grep -v -e '^#' -e '^$' docs/pictures.txt | while read -r file options; do
  # The options are words of their own.
  # shellcheck disable=SC2086
  "$@" "$out/$file" $options
  echo "$out/$file"
done
