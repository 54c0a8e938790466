#!/bin/sh
# Two linkpeer processes as two machines of a linked game, in real pace,
# over ptycable or modemsim (found in BIN, beside linkpeer).
#   linkpeer_runs.sh BIN short   one run of 300 frames over a clean cable (make test)
#   linkpeer_runs.sh BIN forged  300 frames with pktforge writing forged
#                                packets onto the cable through ptycable's
#                                tap (1000 frames in long)
#   linkpeer_runs.sh BIN long    2000 frames over a cable with 1 % of bytes
#                                corrupted and over modemsim's lines (through
#                                the telephony layer, and as Hayes modems); a
#                                killed machine (the other gets error bits 8)
#                                and an input flipped after delivery (error
#                                bits 2) (make linked)
#   linkpeer_runs.sh BIN bench   600 frames over a cable paced at 57600 bit/s:
#                                frames a second, how far combined input
#                                runs behind own input and the input lag
#                                (from an own input sent to its combined
#                                input taken); fails below 29.5 frames a
#                                second, above 3 frames behind or above an
#                                average lag of 3 frames (make bench-link)
# Every run is bounded by timeout; exits 1 at the first failed run.
set -u
BIN=${1:?usage: linkpeer_runs.sh BIN short|long}
MODE=${2:-short}
DIR=$(mktemp -d /tmp/kesto-linkpeer-XXXXXX)
TOOL=
FORGER=
cleanup() {
  [ -n "$TOOL" ] && kill "$TOOL" 2>/dev/null
  [ -n "$FORGER" ] && kill "$FORGER" 2>/dev/null
  rm -rf "$DIR"
}
trap cleanup EXIT
export KESTO_PACE=real

fail() {
  echo "FAIL: $*"
  for f in "$DIR"/*.out; do echo "--- $f"; cat "$f"; done
  exit 1
}

cable() {
  [ -n "$TOOL" ] && kill "$TOOL" 2>/dev/null && wait "$TOOL" 2>/dev/null
  rm -f "$DIR/a" "$DIR/b"
  "$BIN/ptycable" --time 600 --link "$DIR/a" "$DIR/b" "$@" > /dev/null & TOOL=$!
  i=0
  while [ ! -e "$DIR/b" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
}

exchange() {
  [ -n "$TOOL" ] && kill "$TOOL" 2>/dev/null && wait "$TOOL" 2>/dev/null
  rm -f "$DIR/100" "$DIR/200"
  "$BIN/modemsim" --time 600 --link "$DIR" "$@" > /dev/null & TOOL=$!
  i=0
  while [ ! -e "$DIR/200" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
}

# pair NAME LIMIT ENV_A ARGS_A ENV_B ARGS_B: runs both (B first, as the
# answering player would), their codes in RA and RB.
pair() {
  name=$1 limit=$2
  start=$(date +%s)
  env $5 timeout "$limit" "$BIN/linkpeer" $6 --seconds $((limit - 20)) > "$DIR/b.out" 2>&1 & b=$!
  sleep 1
  env $3 timeout "$limit" "$BIN/linkpeer" $4 --seconds $((limit - 20)) > "$DIR/a.out" 2>&1; RA=$?
  wait $b; RB=$?
  echo "$name: $RA $RB ($(( $(date +%s) - start )) s)"
  grep -E '^(frames|lag) ' "$DIR/a.out" "$DIR/b.out"
}

# Both ended well and agree on what they played.
same() {
  [ "$RA" = 0 ] && [ "$RB" = 0 ] || fail "$1: exit codes $RA $RB"
  for what in seed options digest; do
    [ "$(grep "^$what" "$DIR/a.out")" = "$(grep "^$what" "$DIR/b.out")" ] || fail "$1: the $what lines differ"
  done
  grep -q '^options .* teams 17 230$' "$DIR/b.out" || fail "$1: the teams did not travel"
}

# FRAMES over a clean cable with pktforge writing onto its tap: both agree
# and both refused some of what it wrote.
forged() {
  cable --seed 26 --tap "$DIR/t"
  i=0
  while [ ! -e "$DIR/t" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
  # From when both are linked: the connect's modem probe reads the line
  # raw, and junk there can stop a link from being made at all.
  rm -f "$DIR/a.out" "$DIR/b.out"
  (
    i=0
    until grep -qs '^linked 1' "$DIR/a.out" && grep -qs '^linked 1' "$DIR/b.out"; do
      [ $i -ge 1200 ] && exit 1
      sleep 0.1
      i=$((i + 1))
    done
    exec "$BIN/pktforge" --serial "$DIR/t" --seconds 300 --every 200
  ) > "$DIR/forge.log" 2>&1 &
  FORGER=$!
  pair "cable under forged packets, $1 frames" 150 KESTO_COM1=$DIR/a "--link serial --port 0 --frames $1" \
    KESTO_COM1=$DIR/b "--link serial --port 0 --frames $1"
  kill "$FORGER" 2>/dev/null
  wait "$FORGER"
  FORGER=
  cat "$DIR/forge.log"
  grep -h '^net dropped' "$DIR/a.out" "$DIR/b.out"
  same "cable under forged packets"
  for f in a b; do
    grep -q '^net dropped [1-9][0-9]* garbage [1-9]' "$DIR/$f.out" || fail "forged packets: $f refused nothing"
  done
}

# The output FILE says errors BITS.
errors() {
  grep -q "^errors $2\$" "$DIR/$1.out" || fail "$3: $1 does not end with error bits $2"
}

if [ "$MODE" = bench ]; then
  cable --rate 57600
  pair "two linkpeers over ptycable at 57600 bit/s, 600 frames" 150 KESTO_COM1=$DIR/a "--link serial --port 0 --frames 600" \
    KESTO_COM1=$DIR/b "--link serial --port 0 --frames 600"
  same "paced cable"
  cat "$DIR/a.out" "$DIR/b.out" | awk '/^frames/ {
      rate = $9; behind = $14; n++
      if (rate < 29.5 || behind > 3) bad = 1 }
    /^lag/ { if ($3 > 3) bad = 1 }
    END { if (n != 2 || bad) { print "linkpeer pace: target missed (30 frames a second, at most 3 behind, input lag at most 3 frames on average)"; exit 1 } }'
  exit $?
fi

if [ "$MODE" = short ]; then
  cable
  pair "cable, 300 frames" 150 KESTO_COM1=$DIR/a "--link serial --port 0" KESTO_COM1=$DIR/b "--link serial --port 0"
  same "cable, 300 frames"
  exit 0
fi

if [ "$MODE" = forged ]; then
  forged 300
  exit 0
fi

cable --seed 21 --corrupt 0.01
pair "cable, 1 % of bytes corrupted, 2000 frames" 400 KESTO_COM1=$DIR/a "--link serial --port 0 --frames 2000" \
  KESTO_COM1=$DIR/b "--link serial --port 0 --frames 2000"
same "cable, 1 % corrupted"

forged 1000

cable --seed 22
pair "cable, one machine killed at frame 200" 150 KESTO_COM1=$DIR/a "--link serial --port 0 --frames 600 --kill-at 200" \
  KESTO_COM1=$DIR/b "--link serial --port 0 --frames 600"
[ "$RA" = 9 ] || fail "the killed machine ended with $RA"
errors b 8 "a killed machine"

cable --seed 23
pair "cable, an input flipped after delivery" 150 KESTO_COM1=$DIR/a "--link serial --port 0 --frames 600 --flip-at 100" \
  KESTO_COM1=$DIR/b "--link serial --port 0 --frames 600"
errors a 2 "a flipped input"
errors b 2 "a flipped input"

exchange --seed 24 --corrupt 0.0005 --line 100 --line 200
pair "modem (TAPI), 100 dials 200, 2000 frames" 400 KESTO_MODEMS=One=$DIR/100 "--link modem --line 0 --dial 200 --frames 2000" \
  KESTO_MODEMS=Two=$DIR/200 "--link modem --line 0 --frames 2000"
same "modem (TAPI)"

exchange --seed 25 --corrupt 0.0005 --line 100 --line 200
pair "modem (Hayes), 100 dials 200, 2000 frames" 400 KESTO_COM1=$DIR/100 "--link modem --modem hayes --line 0 --dial 200 --frames 2000" \
  KESTO_COM1=$DIR/200 "--link modem --modem hayes --line 0 --frames 2000"
same "modem (Hayes)"
