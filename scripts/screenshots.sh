#!/bin/sh
# Makes the pictures a list names, with the game's own snapshot tool: by
# default those of docs/pictures.txt into docs/ (`make screenshots`); with
# --list tests/golden/frames.txt the golden frames (`make goldens`).
#
#   scripts/screenshots.sh [--list LIST] [OUT [SNAPSHOT...]]   (after `make build`)
#
# LIST's lines are "FILE OPTIONS"; the pictures go into OUT, by default the
# list's own folder. SNAPSHOT is the command that runs the tool, from the top
# of the repository, an emulator's words first where there is one; by default
# build/accordion-snapshot.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
list=$root/docs/pictures.txt
if [ "${1:-}" = --list ]; then
  list=$2
  shift 2
fi
case $list in /*) ;; *) list=$(pwd)/$list ;; esac
out=${1:-$(dirname "$list")}
[ $# -gt 0 ] && shift
case $out in /*) ;; *) out=$(pwd)/$out ;; esac
cd "$root"
[ $# -gt 0 ] || set -- build/accordion-snapshot
mkdir -p "$out"
grep -v -e '^#' -e '^$' "$list" | while read -r file options; do
  # The options are words of their own.
  # shellcheck disable=SC2086
  "$@" "$out/$file" $options
  echo "$out/$file"
done
