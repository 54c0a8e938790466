#!/bin/sh
# Two lobbypeer processes as two machines on loopback, with this test's own
# 127.x.y addresses: one hosts a game with a password; the other finds it
# by name, joins, lists two players and leaves, and the host prints the
# join and the leave.  Then a join with a fifth of the datagrams lost, and
# a client killed while joined, which the host drops after 450 ticks.
# Every wait is bounded.
set -u
peer=$1
base=127.$((100 + ($$ >> 8) % 150)).$(($$ & 255))
export KESTO_IPX_BROADCAST=$base.2-3
dir=$(mktemp -d)
hostpid=
cleanup() { [ -n "$hostpid" ] && kill "$hostpid" 2>/dev/null; rm -rf "$dir"; }
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$dir"/*; do echo "--- $f"; cat "$f"; done
  exit 1
}
# Waits up to $2 tenths of a second for a line matching $1 in file $3.
waitfor() {
  i=0
  while [ $i -lt "$2" ]; do
    grep -q "$1" "$3" && return 0
    sleep 0.1
    i=$((i + 1))
  done
  return 1
}

KESTO_IPX_ADDR=$base.2 "$peer" --host Derby --max 4 --password secret --seconds 90 >"$dir/host" 2>&1 &
hostpid=$!
waitfor '^hosting Derby' 100 "$dir/host" || fail "the host did not start"

KESTO_IPX_ADDR=$base.3 "$peer" --join Derby --password secret --players --leave --name visitor >"$dir/client" 2>&1 ||
  fail "the join failed"
grep -q "^game 1 Derby players 1 at $base.2:" "$dir/client" || fail "the game was not found"
grep -q '^joined Derby' "$dir/client" || fail "not joined"
[ "$(grep -c '^player' "$dir/client")" = 2 ] || fail "not two players"
grep -q '^player 0 host .* server' "$dir/client" || fail "the host is not listed"
grep -q '^player 1 visitor' "$dir/client" || fail "the visitor is not listed"
grep -q '^left' "$dir/client" || fail "did not leave"
waitfor '^join visitor' 50 "$dir/host" || fail "the host did not print the join"
waitfor '^leave visitor' 50 "$dir/host" || fail "the host did not print the leave"

KESTO_IPX_ADDR=$base.3 "$peer" --join Derby --password wrong >"$dir/wrong" 2>&1
grep -q '^refused -1' "$dir/wrong" || fail "a wrong password was not refused"

KESTO_NETFAULTS=drop=20,seed=5 KESTO_IPX_ADDR=$base.3 "$peer" --join Derby --password secret --leave --name lossy \
  >"$dir/lossy" 2>&1 || fail "the join with losses failed"

KESTO_IPX_ADDR=$base.3 "$peer" --join Derby --password secret --stay 60 --name doomed >"$dir/doomed" 2>&1 &
doomed=$!
waitfor '^join doomed' 100 "$dir/host" || fail "the doomed client did not join"
kill -9 $doomed
wait $doomed 2>/dev/null
waitfor '^timeout doomed' 200 "$dir/host" || fail "the killed client was not dropped"
echo "lobbypeer: two machines on $base.2 and $base.3 passed"
