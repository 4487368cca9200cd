# What CI and `make gp2x` fetch and build once and keep outside the clone, so
# that a fresh clone on the same machine finds it: in $ACCORDION_CACHE
# (default $XDG_CACHE_HOME/accordion-ci, or ~/.cache/accordion-ci). Sourced.
#
# Each thing lives in a folder named after a hash of its inputs (the scripts
# that make it, our patches, its settings, the versions of the Debian
# packages it is made from): a change of any of them names a new folder, and
# the thing is made anew there.
#
#   cache_key WORD|FILE...   the hash: of each word, and of each file's contents
#   cache_use NAME DIR       whether DIR is complete; says so, and what it holds
#   cache_done DIR           marks DIR complete
cache=${ACCORDION_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/accordion-ci}

cache_key() {
  for word; do
    echo "$word"
    [ ! -f "$word" ] || cat "$word"
  done | sha256sum | cut -c 1-16
}

cache_use() {
  if [ -e "$2/.complete" ]; then
    echo "   cache: reused $1 ($2)"
    return 0
  fi
  echo "   cache: making $1 ($2)"
  rm -rf "$2"
  mkdir -p "$2"
  return 1
}

cache_done() {
  touch "$1/.complete"
}
