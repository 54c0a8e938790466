#!/bin/sh
# Two headless Kesto processes play one linked match from command files, in
# real pace, each in its own run folder (data, registry store, frames,
# XDG_RUNTIME_DIR for the single-instance lock, trace); the host on
# 127.0.0.2, the guest on 127.0.0.3.  Each leg compares the two traces'
# "step" lines and the final "result"/"hash" lines, and prints the result,
# the input lag and the steps a second each machine saw.
#   kesto_linked.sh BIN long [LEGS]
#                                make linked: whole matches of one-minute
#                                halves over UDP (the network road), over a
#                                ptycable pair (the serial cable), over UDP
#                                with lost, doubled, reordered and late
#                                datagrams, over ptycable with 1 % of bytes
#                                corrupted; then the forged-packet leg when
#                                tools/pktforge/linked_leg.sh is there; LEGS
#                                ("udp cable udpfaults cablecorrupt") picks some
#   kesto_linked.sh BIN accept [LEGS]
#                                host and guest naming different teams (both
#                                play the host's), the guest killed in the
#                                first half, the host killed in the first half
#                                ("teams killguest killhost")
#   kesto_linked.sh BIN short    about 300 steps over UDP, both then stopped
#                                (make test); ADDR=127.x.y sets the addresses
# BIN holds Kesto, its driver libraries, mkdata and ptycable; DATA names a
# sample data set to copy in place of writing one.  Every run is
# bounded by timeout; exits 1 at the first failed leg.
set -u
BIN=$(cd "${1:?usage: kesto_linked.sh BIN long|accept|short}" && pwd)
MODE=${2:-long}
DIR=$(mktemp -d /tmp/kesto-linked-XXXXXX)
ADDR=${ADDR:-127.0.0}
HOSTADDR=$ADDR.2
GUESTADDR=$ADDR.3
CABLE=
cleanup() { [ -n "$CABLE" ] && kill "$CABLE" 2>/dev/null; rm -rf "$DIR"; }
trap cleanup EXIT
REGKEY='HKEY_LOCAL_MACHINE\SOFTWARE\VZ Raruvo\The KU Veltane League Kesto Demo'

fail() {
  echo "FAIL: $*"
  for m in a b; do
    [ -d "$DIR/$m" ] || continue
    echo "--- $m: standard output (last lines)"; grep -v '^Node Name' "$DIR/$m/out.txt" | tail -n 15
    echo "--- $m: standard error"; tail -n 15 "$DIR/$m/err.txt"
  done
  exit 1
}

# The sample data, once (DATA: a sample set written before, copied).
if [ -n "${DATA:-}" ]; then
  cp -r "$DATA" "$DIR/data" || fail "no sample data in $DATA"
else
  "$BIN/mkdata" "$DIR/data" > "$DIR/mkdata.txt" 2>&1 || fail "mkdata"
fi

# machine M HOME AWAY LINES...: the run folder of machine M (a host, b
# guest) with a command file naming the teams and the link lines.
machine() {
  m=$1 home=$2 away=$3; shift 3
  rm -rf "$DIR/$m"; mkdir -p "$DIR/$m/frames" "$DIR/$m/xdg"
  cp -r "$DIR/data" "$DIR/$m/data"
  printf '[%s]\n' "$REGKEY" > "$DIR/$m/registry.txt"
  {
    echo '[QRM_COMMAND_FILE]'; echo 'GAMEMODE: GAME'; echo 'DISPLAY: SOFTTRI'
    echo "HOME_TEAM_ID: $home"; echo "AWAY_TEAM_ID: $away"; echo 'HALF_MINUTES: 1'
    for line in "$@"; do echo "$line"; done
    echo '[/QRM_COMMAND_FILE]'
  } > "$DIR/$m/data/link.cmd"
}

# start M ADDR LIMIT ENV...: Kesto on machine M's folder in the background
# (its pid in PID).  The host plays make run-match's input script, which
# confirms the half-time and end panels (the panels read the first
# machine's pad); the guest's player presses nothing, unless GUESTINPUT is
# set (a guest left alone must confirm its own panels).
start() {
  m=$1 addr=$2 limit=$3; shift 3
  input=
  [ "$m" = a ] || [ -n "${GUESTINPUT:-}" ] && input=KESTO_INPUT=input/match.txt
  (cd "$DIR/$m/data" && exec env KESTO_REGISTRY="$DIR/$m/registry.txt" XDG_RUNTIME_DIR="$DIR/$m/xdg" \
    KESTO_VIDEO=null KESTO_AUDIO=null KESTO_PACE=real KESTO_MATCH_HASH=1 KESTO_SEED=5 $input \
    KESTO_FRAME_DUMP="$DIR/$m/frames:100" KESTO_TRACE="$DIR/$m/trace.txt" \
    KESTO_IPX_ADDR="$addr" KESTO_IPX_BROADCAST="$HOSTADDR,$GUESTADDR" "$@" \
    timeout "$limit" "$BIN/Kesto" link.cmd > "$DIR/$m/out.txt" 2> "$DIR/$m/err.txt") &
  PID=$!
}

# periods M: the period ends machine M's trace holds.
periods() { grep -c ' event 38 ' "$DIR/$1/trace.txt" 2>/dev/null || true; }

# play NAME LIMIT ENV_A ENV_B: the host, a second later the guest; their
# exit codes in RA and RB.  Once both passed full time they get seven
# minutes to end by themselves (a draw goes on to extra time and a
# shoot-out whose idle human takers kick after 20 seconds each); a match
# still running then is stopped (STOPPED=1) and compared up to full time.
play() {
  name=$1 limit=$2
  begin=$(date +%s)
  STOPPED=
  start a "$HOSTADDR" "$limit" $3; A=$PID
  sleep 1
  start b "$GUESTADDR" "$limit" $4; B=$PID
  fulltime=
  while kill -0 $A 2>/dev/null || kill -0 $B 2>/dev/null; do
    if [ -z "$fulltime" ] && [ "$(periods a)" -ge 2 ] && [ "$(periods b)" -ge 2 ]; then
      fulltime=$(date +%s)
    fi
    if [ -n "$fulltime" ] && [ $(( $(date +%s) - fulltime )) -ge 420 ]; then
      STOPPED=1
      kill -TERM $A $B 2>/dev/null
      break
    fi
    sleep 1
  done
  wait $A; RA=$?
  wait $B; RB=$?
  SECONDS_TAKEN=$(( $(date +%s) - begin ))
}

# The trace's lines of one kind, and the figures a machine printed (at the
# end, else at its last period end).
steps() { grep '^step' "$DIR/$1/trace.txt"; }
final() { grep -E '^(result|hash) ' "$DIR/$1/out.txt"; }
figures() {
  if grep -q '^net lag' "$DIR/$1/err.txt"; then
    grep -E '^net (dropped|lag)' "$DIR/$1/err.txt" | tr '\n' ' '
  else
    grep '^net period' "$DIR/$1/trace.txt" | tail -n 1
  fi
}

# Both played the same match: to its end (exit 0, the same step lines and
# final lines) or, when stopped after a draw, to full time.
same() {
  [ -n "$(steps a)" ] || fail "$1: no step lines"
  if [ -n "$STOPPED" ]; then
    upto=$(grep ' event 38 ' "$DIR/a/trace.txt" | sed -n 2p | cut -d' ' -f2)
    steps a | awk -v u="$upto" '$2 <= u' > "$DIR/a.steps"; steps b | awk -v u="$upto" '$2 <= u' > "$DIR/b.steps"
  else
    [ "$RA" = 0 ] && [ "$RB" = 0 ] || fail "$1: exit codes $RA $RB"
    steps a > "$DIR/a.steps"; steps b > "$DIR/b.steps"
    [ -n "$(final a)" ] && [ "$(final a)" = "$(final b)" ] || fail "$1: the result and hash lines differ"
  fi
  cmp -s "$DIR/a.steps" "$DIR/b.steps" ||
    fail "$1: the step lines differ from $(diff "$DIR/a.steps" "$DIR/b.steps" | head -n 1)"
  if [ -n "$STOPPED" ]; then
    echo "$1: a draw at full time (step $upto), $(wc -l < "$DIR/a.steps") step lines alike to there," \
      "$(grep ' event 38 ' "$DIR/a/trace.txt" | sed -n 2p | cut -d' ' -f5-); stopped in extra time ($SECONDS_TAKEN s)"
  else
    echo "$1: $(final a | tr '\n' ' ')($(wc -l < "$DIR/a.steps") step lines alike, $SECONDS_TAKEN s)"
  fi
  echo "  host:  $(figures a)"
  echo "  guest: $(figures b)"
}

# cable ARGS...: a ptycable pair at DIR/ca and DIR/cb.
cable() {
  [ -n "$CABLE" ] && kill "$CABLE" 2>/dev/null && wait "$CABLE" 2>/dev/null
  rm -f "$DIR/ca" "$DIR/cb"
  "$BIN/ptycable" --time 900 --link "$DIR/ca" "$DIR/cb" "$@" > /dev/null & CABLE=$!
  i=0
  while [ ! -e "$DIR/cb" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
}

network() {
  machine a "${1:-9}" "${2:-1}" 'MULTIPLAYER: NETWORK' 'NETWORK: HOST'
  machine b "${3:-9}" "${4:-1}" 'MULTIPLAYER: NETWORK' 'NETWORK: CLIENT'
}

serial() {
  machine a 9 1 'MULTIPLAYER: SERIAL' 'COMM_PORT: 1'
  machine b 9 1 'MULTIPLAYER: SERIAL' 'COMM_PORT: 1'
}

# Seconds a whole match of one-minute halves may take: a draw goes to extra
# time and a shoot-out, whose idle human takers kick after 20 seconds each.
WHOLE=900

if [ "$MODE" = short ]; then
  # About 300 steps: both are stopped once each trace reached step 330,
  # and the steps before 300 are compared.
  network
  start a "$HOSTADDR" 120; A=$PID
  sleep 1
  start b "$GUESTADDR" 120; B=$PID
  i=0
  while [ $i -lt 1100 ]; do
    la=$(grep -c '^step' "$DIR/a/trace.txt" 2>/dev/null); lb=$(grep -c '^step' "$DIR/b/trace.txt" 2>/dev/null)
    sa=$(grep '^step' "$DIR/a/trace.txt" 2>/dev/null | tail -n 1 | cut -d' ' -f2)
    sb=$(grep '^step' "$DIR/b/trace.txt" 2>/dev/null | tail -n 1 | cut -d' ' -f2)
    [ "${sa:-0}" -ge 330 ] && [ "${sb:-0}" -ge 330 ] && break
    kill -0 $A 2>/dev/null || kill -0 $B 2>/dev/null || break
    sleep 0.1; i=$((i + 1))
  done
  kill $A $B 2>/dev/null; wait $A $B 2>/dev/null
  [ "${sa:-0}" -ge 330 ] && [ "${sb:-0}" -ge 330 ] || fail "short: the match did not reach step 330 (host ${sa:-none}, guest ${sb:-none})"
  grep -q '^Kesto: linked over the network as machine 0 of 2' "$DIR/a/out.txt" || fail "short: the host is not machine 0"
  grep -q '^Kesto: linked over the network as machine 1 of 2' "$DIR/b/out.txt" || fail "short: the guest is not machine 1"
  steps a | awk '$2 < 300' > "$DIR/a.steps"; steps b | awk '$2 < 300' > "$DIR/b.steps"
  [ -s "$DIR/a.steps" ] && cmp -s "$DIR/a.steps" "$DIR/b.steps" || fail "short: the step lines before step 300 differ"
  echo "short: $(wc -l < "$DIR/a.steps") step lines alike before step 300"
  exit 0
fi

# kill WHO: machine WHO (a host, b guest) is killed at about the middle of
# the first half (step 900 of its trace); the other must play to the end,
# report the lost link and exit 0.
killed() {
  who=$1
  other=$([ "$who" = a ] && echo b || echo a)
  GUESTINPUT=1
  network
  start a "$HOSTADDR" $WHOLE; A=$PID
  sleep 1
  start b "$GUESTADDR" $WHOLE; B=$PID
  victim=$([ "$who" = a ] && echo $A || echo $B)
  i=0 s=
  while [ $i -lt 3000 ]; do
    s=$(grep '^step' "$DIR/$who/trace.txt" 2>/dev/null | tail -n 1 | cut -d' ' -f2)
    [ "${s:-0}" -ge 900 ] && break
    sleep 0.1; i=$((i + 1))
  done
  # timeout passes the signal on: the game ends at once, as a crash.
  kill -TERM "$victim" 2>/dev/null
  wait $A; RA=$?
  wait $B; RB=$?
  GUESTINPUT=
  code=$([ "$other" = a ] && echo $RA || echo $RB)
  name=$([ "$who" = a ] && echo host || echo guest)
  [ "$code" = 0 ] || fail "$name killed: the other machine ended with $code"
  grep -q 'the link was lost (error bits 8)' "$DIR/$other/err.txt" || fail "$name killed: no lost-link line"
  [ -n "$(final $other)" ] || fail "$name killed: no result and hash"
  echo "$name killed at step ${s:-?}: the other exits $code, $(final $other | tr '\n' ' ')"
  echo "  $(grep 'the link was lost' "$DIR/$other/err.txt")"
}

if [ "$MODE" = accept ]; then
  for leg in ${3:-teams killguest killhost}; do
    case $leg in
    teams)
      network 9 1 4 2
      play "different teams" $WHOLE "" ""
      same "host 9-1, guest 4-2"
      for m in a b; do
        grep -q '^match teams 9 1 ' "$DIR/$m/trace.txt" || fail "different teams: machine $m does not play the host's teams"
      done
      echo "  both traces: $(grep '^match teams' "$DIR/b/trace.txt")" ;;
    killguest) killed b ;;
    killhost) killed a ;;
    *) fail "no leg $leg (teams, killguest, killhost)" ;;
    esac
  done
  exit 0
fi

# The legs (all of them, or those named after the mode).
LEGS=${3:-udp cable udpfaults cablecorrupt}
for leg in $LEGS; do
  case $leg in
  udp)
    network
    play "UDP" $WHOLE "" ""
    same "UDP (the network road)" ;;
  cable)
    serial
    cable --seed 31
    play "ptycable" $WHOLE "KESTO_COM1=$DIR/ca" "KESTO_COM1=$DIR/cb"
    same "ptycable (the serial cable)" ;;
  udpfaults)
    network
    play "UDP with faults" $WHOLE "KESTO_NETFAULTS=drop=10,dup=5,reorder=5,delay=0-50,seed=1" \
      "KESTO_NETFAULTS=drop=10,dup=5,reorder=5,delay=0-50,seed=2"
    same "UDP, 10 % dropped, 5 % doubled, 5 % reordered, 0-50 ms late" ;;
  cablecorrupt)
    serial
    cable --seed 32 --corrupt 0.01
    play "ptycable corrupted" $WHOLE "KESTO_COM1=$DIR/ca" "KESTO_COM1=$DIR/cb"
    same "ptycable, 1 % of bytes corrupted" ;;
  *) fail "no leg $leg (udp, cable, udpfaults, cablecorrupt)" ;;
  esac
done

# The forged-packet leg, when built: it may use machine, start, play,
# same, network, serial, cable, fail and the addresses above.
HOOK=$(dirname "$0")/pktforge/linked_leg.sh
if [ -f "$HOOK" ]; then
  . "$HOOK"
fi
exit 0
