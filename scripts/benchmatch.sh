#!/bin/sh
# benchmatch.sh KESTO RUNDIR [MINRATIO]: times KESTO playing RUNDIR/data's
# match.cmd headless in fast pace (make run-match's input script and seed) and
# sets the wall time against the match's real length: its two halves at the
# game clock's one second a second.  Fails when the match does not play to
# its result or runs less than MINRATIO (default 4) times faster.
kesto=$1
run=$2
want=${3:-4}
data=$run/data
cmd=$data/match.cmd
[ -x "$kesto" ] && [ -f "$cmd" ] || { echo "bench-match: no $kesto or no $cmd"; exit 2; }

# The half length: the command file's, else the settings' default.
half=$(tr -s ' \t\r' '\n\n\n' < "$cmd" | awk '$0 == "HALF_MINUTES:" { getline; h = $0 } END { print h == "" ? 3 : h }')
real=$((2 * half * 60))
if [ "$real" -le 0 ]; then
  echo "bench-match: halves of $half minutes; nothing to time"
  exit 2
fi

log=$run/kesto.log
start=$(date +%s%N)
(cd "$data" && env KESTO_REGISTRY="$run/registry.txt" XDG_RUNTIME_DIR="$run" KESTO_VIDEO=null KESTO_AUDIO=null KESTO_FRAME_DUMP= \
  KESTO_PACE="${KESTO_PACE:-fast}" KESTO_INPUT="${KESTO_INPUT:-input/match.txt}" KESTO_SEED="${KESTO_SEED:-5}" \
  "$kesto" match.cmd) > "$log" 2>&1
status=$?
end=$(date +%s%N)

result=$(sed -n 's/^result //p' "$log" | tail -n 1)
hash=$(sed -n 's/^hash //p' "$log" | tail -n 1)
if [ "$status" != 0 ] || [ -z "$result" ]; then
  echo "bench-match: Kesto ended with status $status and no result (its output: $log)"
  exit 1
fi
awk -v ns=$((end - start)) -v real="$real" -v half="$half" -v want="$want" -v result="$result" -v hash="$hash" 'BEGIN {
  wall = ns / 1e9
  ratio = real / wall
  printf "match.cmd: two halves of %d min, %d s of real play; result %s, hash %s\n", half, real, result, hash
  printf "headless in fast pace: %.2f s wall, %.1f times faster than real (at least %g asked)\n", wall, ratio, want
  exit ratio >= want ? 0 : 1
}'
