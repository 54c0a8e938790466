#!/bin/sh
# sampledata.sh MKDATA DIR: writes the sample set the tests share into DIR,
# unless DIR is there already, written after MKDATA was built and untouched
# since (DIR.stamp is touched when it is written).
# sampledata.sh --check DIR: fails, and forgets the stamp, when a test wrote
# into DIR.
# Two test runs in one build folder may do this at once: each holds
# DIR.lock while it looks and writes, and a new set is written into a
# folder of its own, then renamed into place, so no run sees half a set.
changed() {
  [ ! -f "$stamp" ] || [ -n "$(find "$dir" -newer "$stamp" -print 2>/dev/null | head -n 1)" ]
}
lock() {
  exec 9>"$dir.lock" || exit 1
  if command -v flock >/dev/null 2>&1; then
    flock 9 || exit 1
  fi
}
if [ "$1" = --check ]; then
  dir=$2 stamp=$2.stamp
  lock
  if changed; then
    echo "sampledata: the shared sample set in $dir was changed by a test:"
    find "$dir" -newer "$stamp" 2>/dev/null | head -n 20
    rm -f "$stamp"
    exit 1
  fi
  exit 0
fi
mkdata=$1 dir=$2 stamp=$2.stamp
lock
if [ -d "$dir" ] && [ "$stamp" -nt "$mkdata" ] && ! changed; then
  echo "sampledata: $dir is up to date"
  exit 0
fi
new=$dir.new.$$ old=$dir.old.$$
rm -rf "$new" "$old" || exit 1
"$mkdata" "$new" || { rm -rf "$new"; exit 1; }
rm -f "$stamp" || exit 1
if [ -e "$dir" ]; then
  mv "$dir" "$old" || exit 1
fi
mv "$new" "$dir" && touch "$stamp" || exit 1
rm -rf "$old"
