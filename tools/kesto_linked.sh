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
#                                corrupted; over UDP with pktforge firing
#                                forged datagrams at both from ADDR.5, over
#                                ptycable with pktforge writing forged packets
#                                onto its tap; LEGS ("udp cable udpfaults
#                                cablecorrupt forged cableforged") picks some
#   kesto_linked.sh BIN accept [LEGS]
#                                host and guest naming different teams (both
#                                play the host's), the guest killed in the
#                                first half, the host killed in the first half;
#                                the guest, the host stopped (SIGSTOP) as the
#                                host's first half ends ("teams killguest
#                                killhost stopguest stophost")
#   kesto_linked.sh BIN short    about 300 steps over UDP, both then stopped
#                                (make test); ADDR=127.x.y sets the addresses
#   kesto_linked.sh BIN front [LEGS]
#                                both from the main menu, each naming its
#                                machine on the link screen's keyboard: over
#                                ptycable through the cable link screen, over
#                                UDP through the lobby (one hosts, the other
#                                joins), then the teams, the venue, the
#                                controller set-up and the pre-match screen
#                                into one whole linked match; the lobby's
#                                road with 10 % of datagrams lost and up to
#                                50 ms late; the guest killed in the match
#                                (the host plays on alone and exits 0), the
#                                host killed (the guest plays on); over
#                                modemsim through the modem screen (one
#                                answers, the other dials) into one whole
#                                linked match ("cable udp udpfaults
#                                killguest killhost modem")
#   kesto_linked.sh BIN stopshort
#                                over UDP, the guest stopped as it links: the
#                                host plays on alone to step 300 (make test)
#   kesto_linked.sh BIN frontshort
#                                the lobby's road over UDP into the match, to
#                                step 300, the guest stopped for JOINSTOP
#                                seconds (2) as its join starts (make test)
#   kesto_linked.sh BIN frontcustom
#                                the cable's road from the main menu with a
#                                chat line and one machine's saved custom
#                                team ROVERS in the linked match
# BIN holds Kesto, its driver libraries, mkdata, ptycable and modemsim;
# DATA names a sample data set to copy in place of writing one; KEEP=1 keeps the run
# folders (traces, standard output and error) for a look afterwards;
# FRAMES=1 has the front legs dump every frame shown into them.
# BIN may be the sanitizer build's programs (make test's build-test/bin,
# after cmake --build build-test --target Kesto mkdata ptycable pktforge
# GlimraSoftwareR vzrsnd): every leg then also fails on any AddressSanitizer,
# LeakSanitizer or UndefinedBehaviorSanitizer report (ASAN_OPTIONS and
# UBSAN_OPTIONS halt at the first unless set otherwise).
# Every run is bounded by timeout; exits 1 at the first failed leg.
set -u
BIN=$(cd "${1:?usage: kesto_linked.sh BIN long|accept|short|stopshort|front|frontshort}" && pwd)
MODE=${2:-long}
DIR=$(mktemp -d /tmp/kesto-linked-XXXXXX)
ADDR=${ADDR:-127.0.0}
HOSTADDR=$ADDR.2
GUESTADDR=$ADDR.3
CABLE= FORGER= STOPPER=
cleanup() {
  [ -n "$CABLE" ] && kill "$CABLE" 2>/dev/null
  [ -n "$FORGER" ] && kill "$FORGER" 2>/dev/null
  # (defined only past the modes that exit early)
  command -v joingo > /dev/null && joingo
  if [ -n "${KEEP:-}" ]; then echo "the run folders stay in $DIR"; else rm -rf "$DIR"; fi
}
trap cleanup EXIT
# A sanitizer report stops the program (harmless for the release build).
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"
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

# laststep M: the step of machine M's last step line (0 before one).
laststep() {
  last_step=$(grep '^step' "$DIR/$1/trace.txt" 2>/dev/null | tail -n 1 | cut -d' ' -f2)
  echo "${last_step:-0}"
}

# play NAME LIMIT ENV_A ENV_B: the host, a second later the guest; their
# exit codes in RA and RB.  A match runs until both end (a draw goes on to
# extra time and a shoot-out whose idle human takers kick after 20 seconds
# each), within LIMIT; when neither trace gains a step line for STALL
# seconds the lockstep stopped: both are stopped and STALLED tells where.
# Whether the step lines still come is the measure, not the wall clock:
# a busy machine plays slower.
STALL=120
play() {
  name=$1 limit=$2
  begin=$(date +%s)
  STALLED=
  start a "$HOSTADDR" "$limit" $3; A=$PID
  sleep 1
  start b "$GUESTADDR" "$limit" $4; B=$PID
  moved=$begin seen=
  while kill -0 $A 2>/dev/null || kill -0 $B 2>/dev/null; do
    [ -n "$FORGER" ] && sockets
    now=$(laststep a):$(laststep b)
    [ "$now" != "$seen" ] && seen=$now moved=$(date +%s)
    if [ $(( $(date +%s) - moved )) -ge $STALL ]; then
      STALLED="host at step ${now%:*}, guest at step ${now#*:}"
      kill -TERM $A $B 2>/dev/null
      break
    fi
    sleep 1
  done
  wait $A; RA=$?
  wait $B; RB=$?
  SECONDS_TAKEN=$(( $(date +%s) - begin ))
}

# waitfor TENTHS COMMAND...: until COMMAND succeeds, at most TENTHS tenths
# of a second; false when it never did.
waitfor() {
  wait_left=$1; shift
  until "$@"; do
    [ "$wait_left" -le 0 ] && return 1
    sleep 0.1
    wait_left=$((wait_left - 1))
  done
}

# linked: both machines said they are linked.
linked() { grep -qs '^Kesto: linked over' "$DIR/a/out.txt" && grep -qs '^Kesto: linked over' "$DIR/b/out.txt"; }

# sockets: the game sockets the two machines hold now (on their own
# addresses), one "IP:PORT" a line, for pktforge to fire at.
sockets() {
  ss -Huan 2>/dev/null | awk -v a="$HOSTADDR:" -v b="$GUESTADDR:" \
    'index($4, a) == 1 || index($4, b) == 1 { print $4 }' > "$DIR/targets.new"
  mv "$DIR/targets.new" "$DIR/targets"
}

# forge network|serial: pktforge fires from the moment both machines are
# linked (junk on the line during the cable's modem probe can stop a link
# from being made at all): at the sockets() from ADDR.5, or onto the
# cable's tap DIR/t.  Its pid in FORGER; stopped by forged().
forge() {
  : > "$DIR/targets"
  (
    waitfor 1200 linked || exit 1
    if [ "$1" = network ]; then
      exec "$BIN/pktforge" --from "$ADDR.5" --targets "$DIR/targets" --seconds $WHOLE --every 100
    else
      exec "$BIN/pktforge" --serial "$DIR/t" --seconds $WHOLE --every 200
    fi
  ) > "$DIR/forge.log" 2>&1 &
  FORGER=$!
}

# forged NAME: pktforge stopped, what it sent, and both machines refused
# some of it (a non-zero dropped or garbage count on their net line).
forged() {
  kill "$FORGER" 2>/dev/null
  wait "$FORGER"
  FORGER=
  echo "  $(cat "$DIR/forge.log")"
  for m in a b; do
    # The exit line, or the last period's when the match was stopped.
    grep -Eq '^net (period [0-9]+ )?dropped ([1-9][0-9]* garbage [0-9]+|[0-9]+ garbage [1-9])' \
      "$DIR/$m/err.txt" "$DIR/$m/trace.txt" ||
      fail "$1: machine $m refused nothing pktforge sent"
  done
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

# clean NAME: neither machine's standard error holds a sanitizer report.
clean() {
  for m in a b; do
    grep -Eq 'runtime error|AddressSanitizer|LeakSanitizer' "$DIR/$m/err.txt" 2>/dev/null || continue
    echo "--- $m: the sanitizer's report"
    grep -E -A 25 'runtime error|AddressSanitizer|LeakSanitizer' "$DIR/$m/err.txt" | head -n 60
    fail "$1: a sanitizer report on machine $m"
  done
}

# lost: the machines that lost the link (each then plays on alone, and a
# guest without an input script waits at its half-time panel), for the
# failure's text.
lost() {
  for m in a b; do
    grep -qs 'the link was lost' "$DIR/$m/err.txt" && printf '; machine %s lost the link (its last step %s)' $m "$(laststep $m)"
  done
}

# Both played the same match to its end: exit 0, the same step lines and
# final lines.
same() {
  clean "$1"
  [ -n "$(steps a)" ] || fail "$1: no step lines"
  steps a > "$DIR/a.steps"; steps b > "$DIR/b.steps"
  if [ -n "$STALLED" ]; then
    upto=$(laststep a); [ "$(laststep b)" -lt "$upto" ] && upto=$(laststep b)
    alike=differ
    cmp -s "$DIR/a.steps" "$DIR/b.steps" ||
      [ "$(awk -v u="$upto" '$2 <= u' "$DIR/a.steps")" = "$(awk -v u="$upto" '$2 <= u' "$DIR/b.steps")" ] &&
      alike="are alike"
    fail "$1: no new step line for $STALL s ($STALLED; the step lines to step $upto $alike; $SECONDS_TAKEN s$(lost))"
  fi
  [ "$RA" = 0 ] && [ "$RB" = 0 ] || fail "$1: exit codes $RA $RB$(lost)"
  [ -n "$(final a)" ] && [ "$(final a)" = "$(final b)" ] || fail "$1: the result and hash lines differ"
  cmp -s "$DIR/a.steps" "$DIR/b.steps" ||
    fail "$1: the step lines differ from $(diff "$DIR/a.steps" "$DIR/b.steps" | head -n 1)"
  echo "$1: $(final a | tr '\n' ' ')($(wc -l < "$DIR/a.steps") step lines alike, $SECONDS_TAKEN s)"
  echo "  host:  $(figures a)"
  echo "  guest: $(figures b)"
}

# modems: modemsim's Hayes modems on lines 100 and 200 at DIR/m.
modems() {
  [ -n "$CABLE" ] && kill "$CABLE" 2>/dev/null && wait "$CABLE" 2>/dev/null
  rm -rf "$DIR/m"; mkdir -p "$DIR/m"
  "$BIN/modemsim" --time $WHOLE --link "$DIR/m" --seed 35 --line 100 --line 200 > /dev/null & CABLE=$!
  waitfor 50 test -e "$DIR/m/200"
}

# cable ARGS...: a ptycable pair at DIR/ca and DIR/cb.
cable() {
  [ -n "$CABLE" ] && kill "$CABLE" 2>/dev/null && wait "$CABLE" 2>/dev/null
  rm -f "$DIR/ca" "$DIR/cb" "$DIR/t"
  "$BIN/ptycable" --time $WHOLE --link "$DIR/ca" "$DIR/cb" "$@" > /dev/null & CABLE=$!
  waitfor 50 test -e "$DIR/cb"
}

network() {
  machine a "${1:-9}" "${2:-1}" 'MULTIPLAYER: NETWORK' 'NETWORK: HOST'
  machine b "${3:-9}" "${4:-1}" 'MULTIPLAYER: NETWORK' 'NETWORK: CLIENT'
}

serial() {
  machine a 9 1 'MULTIPLAYER: SERIAL' 'COMM_PORT: 1'
  machine b 9 1 'MULTIPLAYER: SERIAL' 'COMM_PORT: 1'
}

# Seconds a whole match of one-minute halves may take at most: a draw goes
# to extra time and a shoot-out, whose idle human takers kick after 20
# seconds each (about 480 s in all on an idle machine; a busy one plays
# slower).
WHOLE=1500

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
  clean short
  [ "${sa:-0}" -ge 330 ] && [ "${sb:-0}" -ge 330 ] || fail "short: the match did not reach step 330 (host ${sa:-none}, guest ${sb:-none})"
  grep -q '^Kesto: linked over the network as machine 0 of 2' "$DIR/a/out.txt" || fail "short: the host is not machine 0"
  grep -q '^Kesto: linked over the network as machine 1 of 2' "$DIR/b/out.txt" || fail "short: the guest is not machine 1"
  steps a | awk '$2 < 300' > "$DIR/a.steps"; steps b | awk '$2 < 300' > "$DIR/b.steps"
  [ -s "$DIR/a.steps" ] && cmp -s "$DIR/a.steps" "$DIR/b.steps" || fail "short: the step lines before step 300 differ"
  echo "short: $(wc -l < "$DIR/a.steps") step lines alike before step 300"
  exit 0
fi

if [ "$MODE" = stopshort ]; then
  # The guest stopped (SIGSTOP) once it says it is linked, as it comes to
  # the match start's sync point; the host must give up on it within the
  # link's time-out and play on alone to step 300.
  network
  start a "$HOSTADDR" 120; A=$PID
  sleep 1
  start b "$GUESTADDR" 120; B=$PID
  waitfor 600 grep -qs '^Kesto: linked over' "$DIR/b/out.txt" || { kill -KILL -$B $A 2>/dev/null; fail "stopshort: the guest never linked"; }
  kill -STOP -$B
  waitfor 900 eval '[ "$(laststep a)" -ge 300 ] || ! kill -0 $A 2>/dev/null'
  s=$(laststep a)
  kill -KILL -$B 2>/dev/null; kill $A 2>/dev/null; wait $A $B 2>/dev/null
  clean stopshort
  [ "$s" -ge 300 ] || fail "stopshort: the host stalled at step $s with the guest stopped"
  grep -Eq 'linked play ended|the link was lost' "$DIR/a/err.txt" || fail "stopshort: the host did not say the link ended"
  echo "stopshort: the guest stopped as it linked; the host plays on alone to step $s"
  echo "  $(grep -Eh 'linked play ended|the link was lost' "$DIR/a/err.txt" | head -n 1)"
  exit 0
fi

# On the main menu from Friendly down to the network button, and A.
tonetwork() {
  for t in 2000 2600 3200 3800 4400 5000; do echo "$t key DOWN tap 1"; done
  echo "7000 key B tap 1"
}

# The front end's road between two machines: presses keyed to the screens
# each machine's trace names (the input script's "after" lines), not to a
# clock, and taps (a key down until the game has read it once, or as often
# as asked), so a busy machine neither loses a press nor holds one into a
# repeat or into the screen it leads to; and 30 keyboard reads (frames) at
# least between two presses, so a press never lands in the frames a screen
# holds its input (a linked screen is named once its entry's sync point is
# over: a press made while it waits for a slower machine is cleared).
# frontscript NAME KIND ROLE: from the main menu down six times to
# the network button; KIND cable: on the cable screen A lets the link-type
# button go, the machine name NAME typed, down to connect; once linked,
# right and A to continue.  KIND udp: left from the cable screen to the
# lobby, the name typed; ROLE host hosts and, once the guest joined (the
# "joined" line), says READY in the chat window (F4 opens and closes it;
# the keys are typed once the window's "chatopen" line came: a key typed
# before it is no chat text),
# and goes down to continue; ROLE guest joins the first game listed (pressing
# again every four seconds until the join starts: a busy host may miss a
# listing, and the row is empty until the next); the host's line opens the
# guest's chat window by itself, and the guest closes it (F4) once the line
# came.  (The keys typed into an open chat window stay off the machines'
# shared pad, so the host's Return is no Start on either machine.)
# Then on the teams and the venue down to the menu, A held for its
# pop-up's first entry (Continue); Return on the controller set-up (both
# sides the computer's), again every six seconds until the pre-match
# screen comes; B every five seconds from the pre-match screen, for as
# long as a front leg may last ($WHOLE), through the match's panels, until
# the restart-or-quit page (menu page 5), where down and B quit the match.
frontscript() {
  echo "gap 30"
  echo "after SC01"; tonetwork
  echo "after SC73"
  if [ "$2" = udp ]; then
    echo "3000 key LEFT tap 1"; echo "after SC75"
  elif [ "$2" = modem ]; then
    echo "3000 key RIGHT tap 1"; echo "after SC74"
  fi
  echo "3000 key B tap 1"; echo "5000 key DOWN tap 1"; echo "7000 key B tap 1"; t=9000
  for c in $(echo "$1" | sed 's/./& /g'); do echo "$t key $c tap 1"; t=$((t + 1000)); done
  echo "$t key RETURN tap 1"; echo "$((t + 3000)) key DOWN tap 1"; echo "$((t + 5000)) key DOWN tap 1"
  if [ "$2" = cable ]; then
    echo "$((t + 7000)) key B tap 1"
    echo "after link"; echo "4000 key RIGHT tap 1"; echo "6000 key B tap 1"
  elif [ "$2" = modem ]; then
    modemscript "$3" $((t + 7000))
  elif [ "$3" = host ]; then
    echo "$((t + 7000)) key B tap 1"
    echo "after joined"
    echo "6000 key F4 tap 1"
    echo "after chatopen"; t=2000
    for c in R E A D Y; do echo "$t key $c tap 1"; t=$((t + 500)); done
    echo "$t key RETURN tap 1"
    echo "after chat"; echo "4000 key F4 tap 1"
    echo "9000 key DOWN tap 1"; echo "11000 key DOWN tap 1"; echo "13000 key DOWN tap 1"; echo "15000 key DOWN tap 1"
    echo "17000 key B tap 1"
  else
    echo "$((t + 7000)) key DOWN tap 1"
    echo "after listed until joining"
    for s in 2 6 10 14 18 22 26 30; do echo "${s}000 key B tap 1"; done
    echo "after chat"; echo "3000 key F4 tap 1"
  fi
  echo "after SC02"; echo "3000 key DOWN tap 1"; echo "5000 key B tap 60"
  echo "after SC03"; echo "3000 key DOWN tap 1"; echo "4000 key DOWN tap 1"; echo "5000 key B tap 60"
  echo "after SC69 until SC08"
  for s in 3 9 15 21 27 33 39 45; do echo "${s}000 key RETURN tap 1"; done
  echo "after SC08 until page5"
  s=3; while [ $s -le 3000 ]; do echo "${s}000 key B tap 1"; s=$((s + 5)); done
  echo "after page5"; echo "3000 key DOWN tap 1"; echo "5000 key B tap 1"
}

# linkscreen KIND: the link screen of KIND.
linkscreen() {
  case $1 in cable) echo SC73 ;; modem) echo SC74 ;; *) echo SC75 ;; esac
}

# modemscript ROLE T: on the modem screen, from the book's second row's
# name (presses from T on); ROLE host answers (along the dial buttons to
# continue and left to the answer button: down on the book's last row
# scrolls it), ROLE guest types the host's line number 200 into the row's
# dial string and dials it; once linked, down from the disconnect button
# to continue.
modemscript() {
  t=$2
  if [ "$1" = host ]; then
    keys="RIGHT RIGHT DOWN DOWN DOWN LEFT B"
  else
    keys="RIGHT B 2 0 0 RETURN RIGHT B"
  fi
  for k in $keys; do echo "$t key $k tap 1"; t=$((t + 2000)); done
  echo "after link"; echo "4000 key DOWN tap 1"; echo "6000 key B tap 1"
}

# frontstart KIND ENV_A ENV_B: both machines started from the main menu
# over KIND (cable: a ptycable pair; udp: the lobby on HOSTADDR and
# GUESTADDR; modem: modemsim's lines 200, which the host answers, and 100,
# which the guest dials from once the host went to its answer button),
# with the extra environment ENV_A and ENV_B; their pids in Pa and Pb.
frontstart() {
  kind=$1
  [ "$kind" = cable ] && cable --seed 34
  [ "$kind" = modem ] && modems
  for m in a b; do
    machine $m 9 1
    name=$([ $m = a ] && echo NORTH || echo SOUTH)
    role=$([ $m = a ] && echo host || echo guest)
    frontscript $name $kind $role > "$DIR/$m/data/input/front.txt"
  done
  frontlaunch $kind "$2" "$3"
}

# frontlaunch KIND ENV_A ENV_B: both machines (their folders and scripts
# made) started from the main menu in real pace; their pids in Pa and Pb.
frontlaunch() {
  begin=$(date +%s)
  for m in a b; do
    addr=$([ $m = a ] && echo "$HOSTADDR" || echo "$GUESTADDR")
    more=$([ $m = a ] && echo "$2" || echo "$3")
    if [ "$1" = modem ]; then
      more="$more KESTO_MODEMS=Modem=$DIR/m/$([ $m = a ] && echo 200 || echo 100)"
      # The answer waits for the call: the dial comes after it.
      [ $m = b ] && { waitfor $((STALL * 10)) grep -qs 'highlight bk01' "$DIR/a/trace.txt" || fail "front modem: the host never went to its answer button"; }
    fi
    rm -f "$DIR/$m/trace.txt"
    (cd "$DIR/$m/data" && exec env KESTO_REGISTRY="$DIR/$m/registry.txt" XDG_RUNTIME_DIR="$DIR/$m/xdg" \
      KESTO_VIDEO=null KESTO_AUDIO=null KESTO_PACE=real KESTO_MATCH_HASH=1 KESTO_SEED=5 KESTO_FE_START=SC01 \
      KESTO_INPUT=input/front.txt KESTO_COM1="$DIR/c$m" KESTO_TRACE="$DIR/$m/trace.txt" \
      KESTO_IPX_ADDR="$addr" KESTO_IPX_BROADCAST="$HOSTADDR,$GUESTADDR" ${FRAMES:+KESTO_FRAME_DUMP=$DIR/$m/frames} \
      $more timeout $WHOLE "$BIN/Kesto" > "$DIR/$m/out.txt" 2> "$DIR/$m/err.txt") &
    eval P$m=\$!
  done
}

# frontwait UPTO: until both traces reach step UPTO (0: until both printed
# their result), or STALL seconds pass without a new screen or step line
# on either (said in STALLED); then both are stopped.
frontwait() {
  moved=$begin seen= STALLED=
  while kill -0 $Pa 2>/dev/null || kill -0 $Pb 2>/dev/null; do
    if [ "$1" -gt 0 ]; then
      [ "$(laststep a)" -ge "$1" ] && [ "$(laststep b)" -ge "$1" ] && break
    else
      [ -n "$(final a)" ] && [ -n "$(final b)" ] && break
    fi
    now=$(grep -cs -E '^step|screen' "$DIR/a/trace.txt"):$(grep -cs -E '^step|screen' "$DIR/b/trace.txt")
    [ "$now" != "$seen" ] && seen=$now moved=$(date +%s)
    if [ $(( $(date +%s) - moved )) -ge $STALL ]; then
      STALLED="nothing new for $STALL s"
      break
    fi
    sleep 1
  done
  # A guest still stopped would never take the signal.
  joingo
  kill $Pa $Pb 2>/dev/null; wait $Pa $Pb 2>/dev/null
  SECONDS_TAKEN=$(( $(date +%s) - begin ))
}

# frontalike TAG UPTO: both machines played the same teams, and their
# step lines (below UPTO; 0: all, with the result and hash lines) agree.
frontalike() {
  tag=$1 upto=$2
  teams() { grep '^match teams' "$DIR/$1/trace.txt"; }
  [ -n "$(teams a)" ] && [ "$(teams a)" = "$(teams b)" ] || fail "$tag: the match's teams differ: $(teams a) / $(teams b)"
  if [ "$upto" -gt 0 ]; then
    [ "$(laststep a)" -ge "$upto" ] && [ "$(laststep b)" -ge "$upto" ] ||
      fail "$tag: the match did not reach step $upto (host $(laststep a), guest $(laststep b)${STALLED:+, $STALLED})"
    steps a | awk -v u="$upto" '$2 < u' > "$DIR/a.steps"; steps b | awk -v u="$upto" '$2 < u' > "$DIR/b.steps"
  else
    [ -n "$(final a)" ] && [ -n "$(final b)" ] ||
      fail "$tag: the match did not end within $WHOLE s (host at step $(laststep a), guest at step $(laststep b)${STALLED:+, $STALLED})"
    [ "$(final a)" = "$(final b)" ] || fail "$tag: the result and hash lines differ"
    steps a > "$DIR/a.steps"; steps b > "$DIR/b.steps"
  fi
  [ -s "$DIR/a.steps" ] && cmp -s "$DIR/a.steps" "$DIR/b.steps" ||
    fail "$tag: the step lines differ from $(diff "$DIR/a.steps" "$DIR/b.steps" | head -n 1)"
}

# joinstop: once the guest's trace shows its join starting, its game (with
# its timeout) is stopped for JOINSTOP seconds, as a machine too busy to run
# would be; in the background (STOPPER).  joingo ends it and lets the guest
# run on.
joinstop() {
  (
    waitfor $((STALL * 20)) grep -qs 'figures joining' "$DIR/b/trace.txt" || exit 0
    kill -STOP -$Pb 2>/dev/null && touch "$DIR/joinstop"
    sleep "$JOINSTOP"
    kill -CONT -$Pb 2>/dev/null
  ) &
  STOPPER=$!
}
joingo() {
  [ -n "$STOPPER" ] || return 0
  kill $STOPPER 2>/dev/null
  wait $STOPPER 2>/dev/null
  kill -CONT -$Pb 2>/dev/null
  STOPPER=
}

# saidbeforestop M: machine M's standard error and output up to the leg's
# SIGTERM.
saidbeforestop() {
  sed '/^Kesto: SIGTERM/,$d' "$DIR/$1/err.txt"
  cat "$DIR/$1/out.txt"
}

# frontleg KIND UPTO [ENV_A ENV_B]: both machines from the main menu over KIND (cable:
# a ptycable pair; udp: the lobby on HOSTADDR and GUESTADDR) into the
# linked match, until both traces reach step UPTO (0: until both printed
# their result, the whole match); bounded by WHOLE seconds and by STALL
# seconds without a new screen or step line on either.
frontleg() {
  kind=$1 upto=$2
  frontstart $kind "${3:-}" "${4:-}"
  [ "$kind" = udp ] && [ -n "${JOINSTOP:-}" ] && joinstop
  frontwait $upto
  clean "front $kind"
  for m in a b; do
    for screen in $(linkscreen $kind) SC02 SC03 SC69 SC08; do
      grep -q "screen $screen enter" "$DIR/$m/trace.txt" ||
        fail "front $kind: machine $m never reached $screen ($SECONDS_TAKEN s${STALLED:+, $STALLED})"
    done
    # Only what it said before the leg stopped it: the two are stopped
    # together, and one that ends first is a lost link to the other.
    saidbeforestop $m | grep -Eq 'link was lost|could not be taken' &&
      fail "front $kind: machine $m lost the link: $(saidbeforestop $m | grep -E 'link was lost|could not be taken')"
  done
  if [ "$kind" != udp ]; then
    names() { grep -o 'figures link machines.*' "$DIR/$1/trace.txt" | cut -d' ' -f2-; }
  else
    names() { grep -o 'figures players 2 .*' "$DIR/$1/trace.txt" | tail -n 1 | cut -d' ' -f2-; }
  fi
  [ "$(names a)" = "$(names b)" ] || fail "front $kind: the machines' names differ: $(names a) / $(names b)"
  case "$(names a)" in
    *"NORTH, SOUTH"|*"SOUTH, NORTH") ;;
    *) fail "front $kind: not both names: $(names a)" ;;
  esac
  if [ "$kind" = udp ]; then
    # The chat line on both, and the lobby's pinned frames
    # (tests/data/system/linklobby.pinned).
    PINS="$(dirname "$0")/../tests/data/system/linklobby.pinned"
    for m in a b; do
      grep -q 'figures chat NORTH: ready$' "$DIR/$m/trace.txt" || fail "front udp: machine $m never showed the chat line"
      sum=$(awk -v m=$m '$1 == m { print $2 }' "$PINS")
      grep -q " sum $sum\$" "$DIR/$m/trace.txt" || fail "front udp: machine $m never showed its pinned lobby frame"
    done
  fi
  frontalike "front $kind" $upto
  echo "front $kind: $(names a), $(teams a | cut -d' ' -f3-4), $(wc -l < "$DIR/a.steps") step lines alike$([ "$upto" -gt 0 ] || echo ", $(final a | tr '\n' ' ')")$([ -f "$DIR/joinstop" ] && echo ", the guest stopped $JOINSTOP s at its join ")($SECONDS_TAKEN s)"
}

# frontkill WHO: both from the main menu through the lobby into the
# match, machine WHO (a host, b guest) killed at about step 900 (as a
# crash: timeout passes the signal on); the other must play the match on
# alone to its result, report the lost link and, once its front end closed
# after the match, exit 0.
frontkill() {
  who=$1
  other=$([ "$who" = a ] && echo b || echo a)
  frontstart udp "" ""
  name=$([ "$who" = a ] && echo killhost || echo killguest)
  eval victim=\$P$who survivor=\$P$other
  killable() { [ "$(laststep "$who")" -ge 900 ] || ! kill -0 $victim 2>/dev/null; }
  waitfor $((WHOLE * 10)) killable
  s=$(laststep "$who")
  kill -TERM $victim 2>/dev/null; wait $victim
  [ "$s" -ge 900 ] || fail "front $name: machine $who ended at step $s before it was killed"
  moved=$(date +%s) seen= STALLED=
  while kill -0 $survivor 2>/dev/null; do
    now=$(grep -cs -E '^step|screen' "$DIR/$other/trace.txt")
    [ "$now" != "$seen" ] && seen=$now moved=$(date +%s)
    if [ $(( $(date +%s) - moved )) -ge $STALL ]; then
      kill $survivor 2>/dev/null
      fail "front $name: machine $other stalled at step $(laststep $other) (nothing new for $STALL s)"
    fi
    sleep 1
  done
  wait $survivor; code=$?
  clean "front $name"
  [ "$code" = 0 ] || fail "front $name: machine $other ended with $code at step $(laststep $other)"
  grep -q 'the link was lost' "$DIR/$other/err.txt" || fail "front $name: machine $other has no lost-link line"
  [ -n "$(final $other)" ] || fail "front $name: machine $other printed no result and hash"
  echo "front $name: killed at step $s; machine $other plays on alone to step $(laststep $other), $(final $other | tr '\n' ' ')and exits 0 ($(( $(date +%s) - begin )) s)"
  echo "  $(grep 'the link was lost' "$DIR/$other/err.txt" | head -n 1)"
}

# The cable screen's pinned connected frames (tests/data/system/linkfront.pinned),
# checked when NORTH was the host.
pinnedcable() {
  PINS="$(dirname "$0")/../tests/data/system/linkfront.pinned"
  case "$(grep -o 'figures link machines.*' "$DIR/a/trace.txt")" in
    *"machines NORTH, SOUTH")
      for m in a b; do
        sum=$(awk -v m=$m '$1 == m { print $2 }' "$PINS")
        grep -q " sum $sum\$" "$DIR/$m/trace.txt" || fail "front cable: machine $m never showed its pinned connected frame"
      done ;;
    *) echo "front cable: SOUTH was the host: the pinned frames are NORTH's as the host, not checked" ;;
  esac
}

# bookcheck FILE: the address book's check of bytes 4..711 (a CRC-16 with
# the CRC-16/ARC table's entries 0..15 and 0, 16, ... 240, the last of
# those 0x4600), as a decimal number.
bookcheck() {
  od -An -v -tu1 -j4 -N708 "$1" | tr -s ' \n' '\n\n' | grep . | {
    i=0
    while [ $i -lt 16 ]; do
      for n in $i $((i * 16)); do
        c=$n k=0
        while [ $k -lt 8 ]; do c=$(( c & 1 ? (c >> 1) ^ 40961 : c >> 1 )); k=$((k + 1)); done
        [ $n = $i ] && eval lo$i=$c || eval hi$i=$c
      done
      i=$((i + 1))
    done
    hi15=17920 crc=0
    while read -r b; do
      x=$(( (b ^ crc) & 255 ))
      eval crc=\$\(\( lo$((x & 15)) ^ hi$((x >> 4)) ^ \(crc \>\> 8\) \)\)
    done
    echo $crc
  }
}

# customteam M: machine M's game folder gets a saved custom team "ROVERS",
# made as a person would, in fast pace: a season "TEST" named on the main
# menu and saved on its hub, then its human team made the first custom
# team on the custom teams screen and named on the keyboard.
customteam() {
  presses() {
    at=$1; shift
    for k in "$@"; do
      case $k in
      @*) at=${k#@} ;;
      *) case $k in UP|DOWN|LEFT|RIGHT) held=60 ;; *) held=300 ;; esac
         echo "$at key $k press $held"; at=$((at + 800)) ;;
      esac
    done
  }
  { presses 15000 DOWN B B T E S T RETURN @33000 B B A B C RETURN \
    @40000 RIGHT DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN DOWN B @53000 B @66000 B
    echo "72000 close"; } > "$DIR/$1/season.txt"
  { presses 15000 DOWN B B @19000 B @21000 R O V E R S RETURN @28000 UP B; echo "34000 close"; } > "$DIR/$1/custom.txt"
  for run in season:SC01,SC58 custom:SC37,SC01; do
    (cd "$DIR/$1/data" && exec env -u KESTO_PACE KESTO_REGISTRY="$DIR/$1/registry.txt" XDG_RUNTIME_DIR="$DIR/$1/xdg" \
      KESTO_VIDEO=null KESTO_AUDIO=null KESTO_SEED=5 KESTO_FE_START=${run#*:} KESTO_INPUT="$DIR/$1/${run%%:*}.txt" \
      KESTO_TRACE="$DIR/$1/${run%%:*}.trace" timeout 300 "$BIN/Kesto" > "$DIR/$1/out.txt" 2> "$DIR/$1/err.txt") ||
      fail "custom team: the ${run%%:*} run on machine $1"
  done
  grep -q 'figures custom made 1 team 81 name ROVERS' "$DIR/$1/custom.trace" || fail "custom team: ROVERS was not made"
}

# customscript NAME CHAT: the cable road of frontscript, with a chat line
# and a custom team.  Once linked, the machine with CHAT "chat" opens its
# chat window (F4) and types "hello"; the line opens the other's window;
# both close theirs (F4) once the line came (an open window takes its
# machine's keys, and the host's keys drive both machines' menus).  Then
# on to the teams, where the away side (right to it, A, seven times left,
# A) steps from team 1, seventh in the list by name, onto the last, the
# custom team on offer, and down to the menu; then as frontscript.
customscript() {
  echo "gap 30"
  echo "after SC01"; tonetwork
  echo "after SC73"
  echo "3000 key B tap 1"; echo "5000 key DOWN tap 1"; echo "7000 key B tap 1"; t=9000
  for c in $(echo "$1" | sed 's/./& /g'); do echo "$t key $c tap 1"; t=$((t + 1000)); done
  echo "$t key RETURN tap 1"; echo "$((t + 3000)) key DOWN tap 1"; echo "$((t + 5000)) key DOWN tap 1"
  echo "$((t + 7000)) key B tap 1"
  echo "after link"
  if [ "$2" = chat ]; then
    echo "3000 key F4 tap 1"
    echo "after chatopen"; t=2000
    for c in H E L L O; do echo "$t key $c tap 1"; t=$((t + 500)); done
    echo "$t key RETURN tap 1"
    echo "after chat"; echo "3000 key F4 tap 1"
  else
    echo "after chat"; echo "3000 key F4 tap 1"
  fi
  echo "6000 key RIGHT tap 1"; echo "8000 key B tap 1"
  echo "after SC02"; echo "3000 key RIGHT tap 1"; echo "5000 key B tap 1"; t=7000
  for i in 1 2 3 4 5 6 7; do echo "$t key LEFT tap 1"; t=$((t + 1500)); done
  echo "$t key B tap 1"; echo "$((t + 2000)) key DOWN tap 1"
  echo "$((t + 6000)) key B tap 60"
  echo "after SC03"; echo "3000 key DOWN tap 1"; echo "4000 key DOWN tap 1"; echo "5000 key B tap 60"
  echo "after SC69 until SC08"
  for s in 3 9 15 21 27 33 39 45; do echo "${s}000 key RETURN tap 1"; done
  echo "after SC08"
  s=3; while [ $s -le 3000 ]; do echo "${s}000 key B tap 1"; s=$((s + 5)); done
}

# customleg: both machines from the main menu over the cable link screen
# (a ptycable pair) into one whole linked match, each with its own game
# folder, registry store and XDG_RUNTIME_DIR; machine b's folder holds the
# saved custom team ROVERS.  Both show each other's machine names and the
# chat line "NORTH: hello"; both list ROVERS among the teams on offer and
# store it as team 81 or 82 for the match; their step lines and final
# result and hash lines are alike; each one's "save\addr.bk" is 712 bytes
# whose first word is the check of bytes 4..711.  Prints the custom team
# transfer's wall time on each machine.
customleg() {
  cable --seed 35
  for m in a b; do machine $m 9 1; done
  customteam b
  customscript NORTH chat > "$DIR/a/data/input/front.txt"
  customscript SOUTH wait > "$DIR/b/data/input/front.txt"
  frontlaunch cable "" ""
  frontwait 0
  clean "custom"
  for m in a b; do
    for screen in SC73 SC02 SC03 SC69 SC08; do
      grep -q "screen $screen enter" "$DIR/$m/trace.txt" ||
        fail "custom: machine $m never reached $screen ($SECONDS_TAKEN s${STALLED:+, $STALLED})"
    done
    grep -q 'figures chat NORTH: hello$' "$DIR/$m/trace.txt" || fail "custom: machine $m never showed the chat line"
    grep -q 'figures custom offers 1: 81 ROVERS$' "$DIR/$m/trace.txt" || fail "custom: machine $m does not offer ROVERS"
    grep -Eq 'figures custom stored 8[12] ROVERS$' "$DIR/$m/trace.txt" || fail "custom: machine $m did not store ROVERS"
    book=$(find "$DIR/$m/data" -iname addr.bk | head -n 1)
    [ -n "$book" ] && [ "$(wc -c < "$book")" -eq 712 ] || fail "custom: machine $m's address book is not 712 bytes"
    word=$(od -An -tu4 -N4 "$book" | tr -d ' ')
    [ "$word" = "$(bookcheck "$book")" ] || fail "custom: machine $m's address book check $word is not $(bookcheck "$book")"
  done
  names() { grep -o 'figures link machines.*' "$DIR/$1/trace.txt" | cut -d' ' -f2-; }
  [ "$(names a)" = "$(names b)" ] || fail "custom: the machines' names differ: $(names a) / $(names b)"
  case "$(names a)" in
    *"NORTH, SOUTH"|*"SOUTH, NORTH") ;;
    *) fail "custom: not both names: $(names a)" ;;
  esac
  frontalike custom 0
  echo "custom cable: $(names a), $(teams a | cut -d' ' -f3-4), $(wc -l < "$DIR/a.steps") step lines alike, $(final a | tr '\n' ' ')($SECONDS_TAKEN s)"
  for m in a b; do
    echo "  machine $m: $(grep -o 'custom teams transferred in.*' "$DIR/$m/out.txt" | tr '\n' ' ')"
  done
}

if [ "$MODE" = frontcustom ]; then
  # A whole front-end friendly of four-minute halves in real pace.
  WHOLE=3000
  customleg
  exit 0
fi
if [ "$MODE" = front ]; then
  # The front end's friendly has halves of four minutes: a busy machine
  # may play such a match over the cable for more than 25 minutes.
  WHOLE=3000
  for leg in ${3:-cable udp udpfaults killguest killhost modem}; do
    case $leg in
    cable) frontleg cable 0; pinnedcable ;;
    udp) frontleg udp 0 ;;
    udpfaults)
      frontleg udp 0 KESTO_NETFAULTS=drop=10,delay=0-50,seed=3 KESTO_NETFAULTS=drop=10,delay=0-50,seed=4 ;;
    killguest) frontkill b ;;
    killhost) frontkill a ;;
    modem) frontleg modem 0 ;;
    *) fail "no front leg $leg (cable, udp, udpfaults, killguest, killhost, modem)" ;;
    esac
  done
  exit 0
fi
if [ "$MODE" = frontshort ]; then
  # The lobby's road into the match over UDP, to step 300 (make test), the
  # guest stopped for two seconds as its join starts.
  WHOLE=420
  JOINSTOP=${JOINSTOP-2}
  frontleg udp 300
  exit 0
fi

# kill WHO: machine WHO (a host, b guest) is killed at about the middle of
# the first half (step 900 of its trace); the other must play to the end,
# report the lost link and exit 0.
# pairstart WHO: host (a) and guest (b) over the network for a whole
# match, the guest's input scripted; WHO (a or b) is the one the leg
# stops, its process in victim, the other machine's name in other.
pairstart() {
  who=$1
  other=$([ "$who" = a ] && echo b || echo a)
  GUESTINPUT=1
  network
  begin=$(date +%s)
  start a "$HOSTADDR" $WHOLE; A=$PID
  sleep 1
  start b "$GUESTADDR" $WHOLE; B=$PID
  victim=$([ "$who" = a ] && echo $A || echo $B)
}

# pairend HOW: both waited for; the machine that was not HOW (killed,
# stopped) must report the lost link and play the match to its end alone.
pairend() {
  wait $A; RA=$?
  wait $B; RB=$?
  GUESTINPUT=
  clean "$1"
  code=$([ "$other" = a ] && echo $RA || echo $RB)
  name=$([ "$who" = a ] && echo host || echo guest)
  [ "$code" = 0 ] || fail "$name $1: the other machine ended with $code"
  grep -q 'the link was lost (error bits 8)' "$DIR/$other/err.txt" || fail "$name $1: no lost-link line"
  [ -n "$(final $other)" ] || fail "$name $1: no result and hash"
  echo "$name $1 at step $s: the other exits $code, $(final $other | tr '\n' ' ')($(( $(date +%s) - begin )) s)"
  echo "  $(grep 'the link was lost' "$DIR/$other/err.txt")"
}

past900() { [ "$(laststep "$1")" -ge 900 ]; }
killed() {
  pairstart "$1"
  waitfor 3000 past900 "$who"
  s=$(laststep "$who")
  # timeout passes the signal on; to the other machine the link is lost.
  kill -TERM "$victim" 2>/dev/null
  pairend killed
}

# stopped WHO: machine WHO (a host, b guest) is stopped (SIGSTOP, with its
# timeout) once the host's trace shows the first half over, as a machine
# that stops answering at the half-time sync point; the other must give up
# waiting at the link's time-out, report the lost link and play the match
# to its end alone (exit 0); the stopped one is then killed.
stopped() {
  pairstart "$1"
  survivor=$([ "$who" = a ] && echo $B || echo $A)
  halfover() { grep -qs '^net period 0' "$DIR/a/trace.txt" || ! kill -0 $victim 2>/dev/null; }
  waitfor 3000 halfover
  s=$(laststep "$who")
  kill -STOP -"$victim" 2>/dev/null
  stoppedat=$(date +%s)
  moved=$stoppedat seen=
  while kill -0 $survivor 2>/dev/null; do
    now=$(laststep $other)
    [ "$now" != "$seen" ] && seen=$now moved=$(date +%s)
    if [ $(( $(date +%s) - moved )) -ge $STALL ]; then
      kill -TERM $survivor; kill -KILL -"$victim"
      fail "$who stopped: machine $other stalled at step $(laststep $other) (nothing new for $STALL s)"
    fi
    sleep 1
  done
  kill -KILL -"$victim" 2>/dev/null
  pairend stopped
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
    stopguest) stopped b ;;
    stophost) stopped a ;;
    *) fail "no leg $leg (teams, killguest, killhost, stopguest, stophost)" ;;
    esac
  done
  exit 0
fi

# The legs (all of them, or those named after the mode).
LEGS=${3:-udp cable udpfaults cablecorrupt forged cableforged}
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
  forged)
    network
    forge network
    play "UDP under pktforge" $WHOLE "" ""
    clean "UDP under pktforge"
    forged "UDP under pktforge"
    same "UDP with pktforge firing forged datagrams at both" ;;
  cableforged)
    serial
    cable --seed 33 --tap "$DIR/t"
    waitfor 50 test -e "$DIR/t"
    forge serial
    play "ptycable under pktforge" $WHOLE "KESTO_COM1=$DIR/ca" "KESTO_COM1=$DIR/cb"
    clean "ptycable under pktforge"
    forged "ptycable under pktforge"
    same "ptycable with pktforge writing forged packets onto it" ;;
  *) fail "no leg $leg (udp, cable, udpfaults, cablecorrupt, forged, cableforged)" ;;
  esac
done

exit 0
