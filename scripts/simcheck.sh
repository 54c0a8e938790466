#!/bin/sh
# simcheck.sh DATADIR MATCHSIM...: plays the pinned headless match with each
# matchsim given and compares its final hash with the pinned one, then plays
# ten more seeds and checks every build ends each of them alike.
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
for seed in 1 2 3 4 6 7 8 9 10 11; do
  first=""
  for bin in "$@"; do
    got=$("$bin" --data "$data" --seed $seed --half 2 | sed -n 's/^hash //p' | tail -n 1)
    if [ -z "$first" ]; then
      first=$got
    elif [ "$got" != "$first" ]; then
      echo "seed $seed: $bin ends with hash $got, $1 with $first"
      status=1
    fi
  done
done
[ $status = 0 ] && echo "every build plays every seed alike"
exit $status
