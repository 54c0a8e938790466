#!/bin/sh
# sampledatarace.sh SAMPLEDATA: two runs of the sample set's writer at once
# on one folder (two test runs in one build folder) write the set once and
# leave it whole; so do two at once after a test changed the set.
script=$1
work=$(mktemp -d /tmp/kesto-test-sampledata.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
# A slow writer that counts its runs.
cat > "$work/mkdata" <<'END'
#!/bin/sh
echo run >> "$(dirname "$0")/runs"
mkdir "$1" || exit 1
for i in 1 2 3 4 5; do echo "$i" > "$1/f$i"; sleep 0.05; done
END
chmod +x "$work/mkdata"
dir=$work/set
fail() { echo "sampledatarace: $*"; exit 1; }
both() {
  sh "$script" "$work/mkdata" "$dir" > "$work/a.log" 2>&1 &
  a=$!
  sh "$script" "$work/mkdata" "$dir" > "$work/b.log" 2>&1 &
  b=$!
  wait "$a" || fail "$1: the first run failed: $(cat "$work/a.log")"
  wait "$b" || fail "$1: the second run failed: $(cat "$work/b.log")"
  [ "$(ls "$dir" | tr '\n' ' ')" = "f1 f2 f3 f4 f5 " ] || fail "$1: the set is not whole: $(ls "$dir")"
  [ -f "$dir.stamp" ] || fail "$1: no stamp"
  [ -z "$(ls -d "$dir".new.* "$dir".old.* 2>/dev/null)" ] || fail "$1: a half-written folder was left"
  [ "$(wc -l < "$work/runs")" -eq "$2" ] || fail "$1: the writer ran $(wc -l < "$work/runs") times, not $2"
}
sleep 1   # the stamp must be newer than the writer to the second
both "a missing set" 1
sh "$script" --check "$dir" > /dev/null || fail "an untouched set was reported changed"
sleep 1
echo changed > "$dir/f3"
sh "$script" --check "$dir" > /dev/null && fail "a changed set was not reported"
both "a changed set" 2
[ "$(cat "$dir/f3")" = 3 ] || fail "the changed set was not written again"
echo "sampledatarace: ok"
