#!/bin/sh
# simcheck.sh DATADIR MATCHSIM...: plays the pinned headless match with each
# matchsim given and compares its final hash with the pinned one.
here=$(dirname "$0")
pinned="$here/../tests/data/match/matchsim.pinned"
args=$(grep -v '^#' "$pinned" | sed -n 1p)
want=$(grep -v '^#' "$pinned" | sed -n 2p)
data=$1
shift
status=0
for bin in "$@"; do
  got=$("$bin" --data "$data" $args | sed -n 's/^hash //p' | tail -n 1)
  if [ "$got" = "$want" ]; then
    echo "$bin: hash $got as pinned"
  else
    echo "$bin: hash $got, pinned $want"
    status=1
  fi
done
exit $status
