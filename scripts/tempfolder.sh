#!/bin/sh
# tempfolder.sh make|check DIR: the tests' temporary folder (their TMPDIR).
# make: there and empty at the start; check, after every test that used it:
# names what a test left behind (and fails), then empties it.
dir=$2
case $1 in
make)
  rm -rf "$dir" && mkdir -p "$dir"
  ;;
check)
  left=$(cd "$dir" 2>/dev/null && ls -A)
  rm -rf "$dir"
  if [ -n "$left" ]; then
    echo "tests left these in their temporary folder $dir:"
    echo "$left"
    exit 1
  fi
  echo "nothing left in $dir"
  ;;
*)
  echo "usage: tempfolder.sh make|check DIR" >&2
  exit 2
  ;;
esac
