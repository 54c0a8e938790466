#!/bin/sh
# sampledata.sh MKDATA DIR: writes the sample set the tests share into DIR,
# unless DIR is there already, written after MKDATA was built and untouched
# since (DIR.stamp is touched when it is written).
# sampledata.sh --check DIR: fails, and forgets the stamp, when a test wrote
# into DIR.
changed() {
  [ ! -f "$stamp" ] || [ -n "$(find "$dir" -newer "$stamp" -print 2>/dev/null | head -n 1)" ]
}
if [ "$1" = --check ]; then
  dir=$2 stamp=$2.stamp
  if changed; then
    echo "sampledata: the shared sample set in $dir was changed by a test:"
    find "$dir" -newer "$stamp" 2>/dev/null | head -n 20
    rm -f "$stamp"
    exit 1
  fi
  exit 0
fi
mkdata=$1 dir=$2 stamp=$2.stamp
if [ -d "$dir" ] && [ "$stamp" -nt "$mkdata" ] && ! changed; then
  echo "sampledata: $dir is up to date"
  exit 0
fi
rm -rf "$stamp" "$dir" "$dir.new" || exit 1
"$mkdata" "$dir.new" || exit 1
mv "$dir.new" "$dir" && touch "$stamp"
