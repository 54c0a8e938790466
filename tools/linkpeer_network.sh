#!/bin/sh
# Four linkpeer processes as the four machines of a network game, in real
# pace, each on its own 127.x.y address of this run (x.y from the script's
# process id): a host and three guests list, join, close the game,
# exchange names and play lockstep frames.
#   linkpeer_network.sh BIN short   300 frames (make test)
#   linkpeer_network.sh BIN forged  300 frames with pktforge (BIN/pktforge)
#                                   firing forged datagrams at every game
#                                   socket from a fifth address (make test)
#   linkpeer_network.sh BIN long    2000 frames; the same four with lost,
#                                   doubled, reordered and delayed
#                                   datagrams; 1000 frames under pktforge;
#                                   a guest killed in the match (the host:
#                                   error bits 8, aborted, and it plays on)
#                                   (make linked)
# Every run is bounded by timeout; exits 1 at the first failed run.
set -u
BIN=${1:?usage: linkpeer_network.sh BIN short|long}
MODE=${2:-short}
DIR=$(mktemp -d /tmp/kesto-linknet-XXXXXX)
trap 'rm -rf "$DIR"' EXIT
export KESTO_PACE=real
base=127.$((100 + ($$ >> 8) % 150)).$(($$ & 255))
export KESTO_IPX_BROADCAST=$base.1-4

fail() {
  echo "FAIL: $*"
  for f in "$DIR"/*.out; do echo "--- $f"; cat "$f"; done
  exit 1
}

# four NAME LIMIT FRAMES [ENV] [GUEST3ARGS]: the host, then three guests a
# second apart (a player joins after another); their codes in R1 .. R4.
# With FORGE=1, pktforge fires from $base.5 at every game socket the
# machines print, as they print them.
four() {
  name=$1 limit=$2 frames=$3 env=${4:-} extra=${5:-}
  start=$(date +%s)
  rm -f "$DIR"/*.out
  pf=
  if [ "${FORGE:-0}" = 1 ]; then
    timeout "$limit" "$BIN/pktforge" --from $base.5 --targets "$DIR/1.out" --targets "$DIR/2.out" \
      --targets "$DIR/3.out" --targets "$DIR/4.out" --seconds $((limit - 20)) --every 100 > "$DIR/forge.log" 2>&1 &
    pf=$!
  fi
  env KESTO_IPX_ADDR=$base.1 $env timeout "$limit" "$BIN/linkpeer" --link network --host Derby --name Ann \
    --frames "$frames" --seconds $((limit - 20)) > "$DIR/1.out" 2>&1 & p1=$!
  sleep 1
  i=2
  for who in Bob Cid Dee; do
    more=
    [ $i = 4 ] && more=$extra
    env KESTO_IPX_ADDR=$base.$i $env timeout "$limit" "$BIN/linkpeer" --link network --join --game Derby \
      --name $who --frames "$frames" --seconds $((limit - 20)) $more > "$DIR/$i.out" 2>&1 &
    eval p$i=\$!
    sleep 1
    i=$((i + 1))
  done
  wait $p1; R1=$?
  wait $p2; R2=$?
  wait $p3; R3=$?
  wait $p4; R4=$?
  if [ -n "$pf" ]; then
    kill $pf 2>/dev/null
    wait $pf
    cat "$DIR/forge.log"
  fi
  echo "$name: $R1 $R2 $R3 $R4 ($(( $(date +%s) - start )) s)"
  grep -hE '^(frames|lag) ' "$DIR"/*.out
  grep -h '^net dropped' "$DIR"/*.out
}

# Every machine refused some of the forged datagrams, at the lobby (where
# data from a stranger's address ends) and in total.
refused() {
  for f in 1 2 3 4; do
    grep -q '^net dropped [1-9]' "$DIR/$f.out" || fail "$1: machine $f dropped nothing"
    grep -q '^net refused .* lobby [1-9]' "$DIR/$f.out" || fail "$1: machine $f refused nothing at the lobby"
  done
}

# All four ended well, know every name and agree on what they played.
same() {
  [ "$R1$R2$R3$R4" = 0000 ] || fail "$1: exit codes $R1 $R2 $R3 $R4"
  # The guests are numbered in the order they got in (lost requests may
  # change it); the host is first.
  grep -q '^names Ann,' "$DIR/1.out" || fail "$1: the host's name is not first"
  for who in Bob Cid Dee; do
    grep -q "^names .*$who" "$DIR/1.out" || fail "$1: no $who among the names"
  done
  for f in 1 2 3 4; do
    for what in names seed options digest; do
      [ "$(grep "^$what" "$DIR/1.out")" = "$(grep "^$what" "$DIR/$f.out")" ] || fail "$1: the $what lines differ"
    done
  done
}

if [ "$MODE" = short ]; then
  four "network, four machines, 300 frames" 150 300
  same "network, 300 frames"
  exit 0
fi

if [ "$MODE" = forged ]; then
  FORGE=1 four "network, 300 frames under forged datagrams" 150 300
  same "network under forged datagrams"
  refused "network under forged datagrams"
  exit 0
fi

four "network, four machines, 2000 frames" 300 2000
same "network, 2000 frames"

four "network, datagrams lost, doubled, reordered and delayed" 400 1000 \
  "KESTO_NETFAULTS=drop=10,dup=5,reorder=5,delay=0-50,seed=7"
same "network with faults"

FORGE=1 four "network, 1000 frames under forged datagrams" 300 1000
same "network under forged datagrams"
refused "network under forged datagrams"

four "network, a guest killed at frame 200" 150 900 "" "--kill-at 200"
[ "$R4" = 9 ] || fail "the killed guest ended with $R4"
grep -q '^errors 8$' "$DIR/1.out" || fail "the host does not end with error bits 8"
grep -q '^aborted 1$' "$DIR/1.out" || fail "the host was not asked to abort"
grep -q '^frames 900 sent 900 taken 900' "$DIR/1.out" || fail "the host did not play on"
exit 0
