#!/bin/sh
# slowest.sh JUNIT N: the N slowest entries of the ctest run that wrote the
# JUnit file JUNIT (ctest --output-junit), with their times.
[ -f "$1" ] || exit 0
sed -n 's/.*<testcase name="\([^"]*\)".* time="\([0-9.]*\)".*/\2 \1/p' "$1" |
  sort -rn | head -n "${2:-5}" |
  awk 'NR == 1 { print "slowest entries:" } { printf "  %8.1f s  %s\n", $1, $2 }'
