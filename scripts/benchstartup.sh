#!/bin/sh
# benchstartup.sh KESTO RUNDIR [RUNS] [MAXMS]: the time from Kesto's start
# to the first frame its front end presents (the title, SC04), with movies
# disabled, headless in fast pace, on RUNDIR/data (with RUNDIR/registry.txt);
# the best of RUNS runs (default 5).  Fails above MAXMS (default 300).  The
# frame is seen as its checksum line in the trace; each run then closes
# its window a moment later.
kesto=$1
run=$2
runs=${3:-5}
max=${4:-300}
[ -x "$kesto" ] && [ -d "$run/data" ] || { echo "bench-startup: no $kesto or no $run/data"; exit 2; }
printf '[QRM_COMMAND_FILE]\nDISABLE_MOVIES\n[/QRM_COMMAND_FILE]\n' > "$run/startup.cmd"
printf '3000 close\n' > "$run/startup.txt"
best=
i=0
while [ "$i" -lt "$runs" ]; do
  i=$((i + 1))
  trace=$run/startup$i.trace
  rm -f "$trace"
  start=$(date +%s%N)
  (cd "$run/data" && exec env -u DISPLAY -u WAYLAND_DISPLAY KESTO_REGISTRY="$run/registry.txt" XDG_RUNTIME_DIR="$run" \
    KESTO_VIDEO=null KESTO_AUDIO=null KESTO_FRAME_DUMP= KESTO_TRACE="$trace" KESTO_INPUT="$run/startup.txt" \
    "$kesto" "$run/startup.cmd") > "$run/startup$i.log" 2>&1 &
  pid=$!
  shown=
  while [ -z "$shown" ] && kill -0 "$pid" 2>/dev/null; do
    grep -q '^fe frame 1 sum' "$trace" 2>/dev/null && shown=$(date +%s%N)
  done
  wait "$pid"
  [ -z "$shown" ] && grep -q '^fe frame 1 sum' "$trace" 2>/dev/null && shown=$(date +%s%N)
  if [ -z "$shown" ]; then
    echo "bench-startup: run $i presented no front-end frame (its output: $run/startup$i.log)"
    exit 1
  fi
  ms=$(( (shown - start) / 1000000 ))
  echo "run $i: first title frame after $ms ms"
  if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
done
echo "start-up to the first presented title frame (movies disabled): best $best ms of $runs (at most $max asked)"
[ "$best" -le "$max" ]
