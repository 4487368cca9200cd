#!/bin/sh
# The Debian package as a player meets it, on a fresh Debian 12 or 13:
#
#   scripts/ci-deb.sh 12|13      (as root)
#
# In one fresh system with only git and make, a fresh clone of HEAD builds the
# package with `make deb`, and lintian, appstreamcli and desktop-file-validate
# check it. A copy of that system made before anything was installed, so
# without build tools or SDL's development packages, installs the package
# with apt, starts the installed game on SDL's dummy drivers, ends it with
# SIGTERM, then removes and purges it; its list of files must come back to
# what it was.
set -eu
cd "$(dirname "$0")/.."
. scripts/debian-chroot.sh
case ${1:-} in
  12) suite=bookworm ;;
  13) suite=trixie ;;
  *) echo "usage: $0 12|13" >&2; exit 2 ;;
esac
repo=$(pwd)
commit=$(git rev-parse HEAD)
version=$(cat VERSION)
deb=accordion_${version}_$(dpkg --print-architecture).deb
started=$(date +%s)
step=$started
took() {
  now=$(date +%s)
  echo "-- $1: $((now - step)) s"
  step=$now
}

chroot_begin "deb$1"
chroot_make build "$suite"
cp -a "$work/build" "$work/run"
chroot_mount build
chroot_mount run
took "debootstrap $suite and its copy"

git clone --quiet "$repo" "$work/build/root/accordion"
git -C "$work/build/root/accordion" checkout --quiet --detach "$commit"
in_chroot build "apt-get update -qq && apt-get install -y -qq --no-install-recommends git make ca-certificates >/dev/null
cd /root/accordion && make deb${JOBS:+ JOBS=$JOBS}
dpkg-query -W -f='built against \${Package} \${Version}\n' libsdl1.2-dev
dpkg-deb -f build-deb/$deb Depends"
took "make deb"

in_chroot build "apt-get install -y -qq --no-install-recommends lintian appstream desktop-file-utils >/dev/null
cd /root/accordion/build-deb
# Every tag it reports is shown; an error fails. Root is all a fresh system
# has, which lintian only remarks on.
status=0
lintian --fail-on error --display-info $deb >lintian.log 2>&1 || status=\$?
grep -v 'running with root privileges' lintian.log || true
test \$status -eq 0
rm -rf x && dpkg-deb -x $deb x
../scripts/validate-metainfo.sh x/usr/share/metainfo/*.metainfo.xml
desktop-file-validate x/usr/share/applications/accordion.desktop"
took "lintian, appstreamcli, desktop-file-validate"

# Every file and folder of the system but the state that apt, dpkg and the
# caches keep (the manual pages' index among them), into $work/$1.
files() {
  in_chroot run "find / -xdev -path /var/lib/dpkg -prune -o -path /var/lib/apt -prune \
    -o -path /var/cache -prune -o -path /var/log -prune -o -path /etc/ld.so.cache -prune \
    -o -print" >"$work/$1.unsorted"
  sort "$work/$1.unsorted" >"$work/$1"
  grep -qx /usr/bin/apt-get "$work/$1"
}
# man-db, so that the manual page can be opened.
in_chroot run "apt-get update -qq && apt-get install -y -qq --no-install-recommends man-db >/dev/null"
files before
cp "$work/build/root/accordion/build-deb/$deb" "$work/run/root/"
in_chroot run "cd /root && apt-get install -y -qq --no-install-recommends ./$deb >/dev/null && rm $deb
if dpkg-query -W -f='\${Package} \${Status}\n' | grep ' installed\$' \
  | grep -E '^(gcc|g\+\+|cpp|make|cmake|debhelper|dpkg-dev|libc6-dev|lib[^ ]*-dev) '; then
  echo 'the system that installs the package must have no build tools' >&2
  exit 1
fi
test -x /usr/games/accordion
for size in 32 64 128; do test -s /usr/share/icons/hicolor/\${size}x\${size}/apps/accordion.png; done
test -s /usr/share/applications/accordion.desktop
ls /usr/share/metainfo/*.metainfo.xml
man -w accordion
MANWIDTH=80 man 6 accordion 2>/dev/null | grep -q '^CONTROLS'
test ! -e /usr/gp2x
dpkg-query -W -f='installed with it: \${Package} \${Version}\n' | grep -i sdl

# Started on the dummy drivers, the game runs until SIGTERM and then ends,
# with nothing to hand over to, within 3 s and with status 0.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy /usr/games/accordion >/tmp/game.log 2>&1 &
game=\$!
sleep 2
running() { grep -q '^State:[[:space:]]*[^Z]' /proc/\$game/status 2>/dev/null; }
running || { cat /tmp/game.log; echo 'the game did not keep running' >&2; exit 1; }
begin=\$(date +%s%N)
kill -TERM \$game
while running && [ \$((\$(date +%s%N) - begin)) -lt 3000000000 ]; do sleep 0.01; done
end=\$(date +%s%N)
running && { kill -KILL \$game; echo 'the game was still running 3 s after SIGTERM' >&2; exit 1; }
status=0
wait \$game || status=\$?
cat /tmp/game.log
echo \"the game ended \$(((end - begin) / 1000000)) ms after SIGTERM, status \$status\"
test \$status -eq 0 && test ! -s /tmp/game.log
rm /tmp/game.log"
files installed
grep -qx /usr/games/accordion "$work/installed"
took "apt-get install and the game's run"

in_chroot run "apt-get remove -y -qq accordion >/dev/null"
files removed
dpkg-deb -c "$work/build/root/accordion/build-deb/$deb" | awk '{ print substr($6, 2) }' \
  | sed 's|/$||' | grep . | sort >"$work/packaged"
left=$(comm -12 "$work/packaged" "$work/removed" | comm -23 - "$work/before")
if [ -n "$left" ]; then
  printf 'left behind by apt-get remove:\n%s\n' "$left" >&2
  exit 1
fi
# With no configuration files of its own, the package leaves nothing for a
# purge; the libraries that came with it go with autoremove.
in_chroot run "if dpkg-query -W accordion >/dev/null 2>&1; then apt-get purge -y -qq accordion >/dev/null; fi
apt-get autoremove --purge -y -qq >/dev/null
! dpkg-query -W accordion 2>/dev/null"
files purged
if ! diff -u "$work/before" "$work/purged"; then
  echo 'apt-get purge --autoremove left the system changed' >&2
  exit 1
fi
took "apt-get remove and purge"
echo "Debian $1: the package built, checked, installed, ran and went in $(($(date +%s) - started)) s"
