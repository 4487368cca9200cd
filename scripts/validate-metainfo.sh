#!/bin/sh
# appstreamcli validate --no-net on the game's AppStream metadata, as strict as
# the tool is. One allowance: AppStream 1.0 (Debian 13) warns of a missing
# homepage, and the game has no public one yet; the tag is one that AppStream
# lets a component without an active homepage override, and it is overridden
# only while the metadata names none (ACCORDION_HOMEPAGE_URL adds one).
# AppStream 0.16 (Debian 12) does not ask for a homepage.
set -eu
[ $# -eq 1 ] || { echo "usage: $0 METAINFO" >&2; exit 2; }
case $(appstreamcli --version) in
  *" 0."*) allow="" ;;
  *) grep -q '<url type="homepage">' "$1" && allow="" || allow=--override=url-homepage-missing=info ;;
esac
exec appstreamcli validate --no-net $allow "$1"
