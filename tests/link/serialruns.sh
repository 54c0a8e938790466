#!/bin/sh
# The serial links' longer process runs (make linked): two serialpeer
# processes over ptycable or modemsim in real pace.  BIN is the folder of
# ptycable, modemsim and serialpeer.  Exits 1 at the first failed run.
set -u
BIN=${1:?usage: serialruns.sh BIN}
DIR=$(mktemp -d /tmp/kesto-linked-XXXXXX)
trap 'kill $TOOL 2>/dev/null; rm -rf "$DIR"' EXIT
export KESTO_PACE=real SERIALPEER_SECONDS=300
TOOL=

# waitfor FILE...: until every file is there (a minute at most).
waitfor() {
    for i in $(seq 600); do
        missing=
        for f in "$@"; do [ -e "$f" ] || missing=1; done
        [ -z "$missing" ] && return 0
        sleep 0.1
    done
    echo "not there after a minute: $*"; exit 1
}

# pair NAME DEVICE_A ARGS_A DEVICE_B ARGS_B: both must end with 0; A starts
# once B's open waits (its modem listens for the call).
pair() {
    name=$1
    start=$(date +%s)
    rm -f "$DIR/ready"
    KESTO_COM1=$4 SERIALPEER_READY=$DIR/ready timeout 320 "$BIN/serialpeer" $5 > "$DIR/b.out" 2>&1 & b=$!
    waitfor "$DIR/ready"
    KESTO_COM1=$2 timeout 320 "$BIN/serialpeer" $3 > "$DIR/a.out" 2>&1; ra=$?
    wait $b; rb=$?
    echo "$name: $ra $rb ($(( $(date +%s) - start )) s; $(grep received "$DIR/a.out"))"
    [ $ra = 0 ] && [ $rb = 0 ] || { cat "$DIR/a.out" "$DIR/b.out"; exit 1; }
}

# one NAME WANT DEVICE ARGS: the run must end with WANT.
one() {
    KESTO_COM1=$3 SERIALPEER_MODEMLOG=1 timeout 320 "$BIN/serialpeer" $4 > "$DIR/a.out" 2>&1; r=$?
    echo "$1: $r"
    [ $r = "$2" ] || { cat "$DIR/a.out"; exit 1; }
}

cable() {
    kill $TOOL 2>/dev/null
    rm -f "$DIR/a" "$DIR/b"
    "$BIN/ptycable" --link "$DIR/a" "$DIR/b" "$@" > /dev/null & TOOL=$!
    waitfor "$DIR/a" "$DIR/b"
}

cable --seed 11 --corrupt 0.01 --drop 0.002
pair "cable, 1 % of bytes corrupted, 1000 payloads" "$DIR/a" "cable 1000" "$DIR/b" "cable 1000"
cable --rate 57600 --seed 12 --corrupt 0.0005
pair "cable paced at 57600 bit/s, 300 payloads" "$DIR/a" "cable 300" "$DIR/b" "cable 300"

kill $TOOL 2>/dev/null
"$BIN/modemsim" --link "$DIR" --clock "$DIR/clock" --seed 13 --corrupt 0.0005 --line 100 --line 200,numeric \
    --line 300,busy --line 400,noanswer --line 500,nodialtone > /dev/null & TOOL=$!
waitfor "$DIR/100" "$DIR/200" "$DIR/300" "$DIR/400" "$DIR/500"
# The peers wait for the modems' answers on modemsim's line clock.
export SERIALPEER_CLOCK="$DIR/clock"
pair "hayes, 100 dials 200, 1000 payloads" "$DIR/100" "hayes 1000 200" "$DIR/200" "hayes 1000"
one "hayes, busy number" 2 "$DIR/100" "hayes 10 300"
one "hayes, no answer" 2 "$DIR/100" "hayes 10 400"
one "hayes, no dial tone" 2 "$DIR/500" "hayes 10 100"
one "cable against a modem" 2 "$DIR/100" "cable 10"
