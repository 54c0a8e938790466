#!/bin/sh
# cdroad.sh BINDIR DATADIR OUTDIR [GAMEINPUT [GAMEBIN]]: the sample CD's road played
# headless as a player would, in the autoplay launcher: INSTALL, PLAY,
# UNINSTALL and QUIT.  make run-launcher runs it; so does the cd_road test,
# whose player quits the match early.
#
# BINDIR holds the programs, DATADIR a data set mkdata wrote; GAMEBIN, when
# given, the game's own (Kesto and the drivers it loads), e.g. a release
# build's beside a sanitizer build's launcher and uninstaller.  OUTDIR
# becomes a machine of its own:
#   OUTDIR/cd/           drive D:, the CD: DATADIR/cd (the launcher's script
#                        and artwork) with vantrel, and game/ with the
#                        programs and the data set
#   OUTDIR/c/            drive C:, with the Windows folder C:\WINDOWS and
#                        C:\Games, where the game goes (C:\Games\Kesto)
#   OUTDIR/registry.txt  the registry
#   OUTDIR/input/        the player's presses: vantrel.txt at the launcher,
#                        Kesto.txt at the game (GAMEINPUT, else make run-match's)
#   OUTDIR/frames/       what each program showed, a folder each
#   OUTDIR/launcher.log  the launcher's messages; OUTDIR/console.txt what the
#                        installed game printed
# It fails unless the game was installed, played its match to a result and
# a hash, and was uninstalled: C:\Games\Kesto gone with its registry keys
# and its link, and the rest of C:, the CD and the registry as they were.
bin=$1 data=$2 out=$3 gameinput=${4:-$2/input/match.txt} gamebin=${5:-$1}
if [ -z "$out" ] || [ ! -d "$data/cd" ]; then
  echo "usage: cdroad.sh BINDIR DATADIR OUTDIR [GAMEINPUT [GAMEBIN]]" >&2
  exit 2
fi
fail() {
  echo "cdroad: $*" >&2
  exit 1
}
# Hard links where the file system allows them: nothing writes to the CD.
place() {
  cp -al "$1" "$2" 2>/dev/null || cp -a "$1" "$2"
}
case $out in /*) ;; *) out=$(pwd)/$out ;; esac

rm -rf "$out"
mkdir -p "$out/c/WINDOWS/Start Menu/Programs" "$out/c/Games" "$out/input" "$out/frames" "$out/run" || exit 1
place "$data/cd" "$out/cd" || exit 1
mkdir "$out/cd/game" || exit 1
for f in "$data"/*; do
  [ "$(basename "$f")" = cd ] || place "$f" "$out/cd/game/" || exit 1
done
cp "$bin/vantrel" "$out/cd/" || exit 1
for p in Kesto GlimraSoftwareR.so libvzrsnd.so; do
  cp "$gamebin/$p" "$out/cd/game/" || exit 1
done
for p in libvzuninst.so uninst; do
  cp "$bin/$p" "$out/cd/game/" || exit 1
done
cp "$data/input/launcher.txt" "$out/input/vantrel.txt" && cp "$gameinput" "$out/input/Kesto.txt" || exit 1
printf '[%s]\n' 'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths' \
  'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall' >"$out/registry.txt"

# Everything but the installation must come through as it was.
snapshot() {
  (cd "$out" && find c cd -type d | sort && find c cd -type f -exec cksum {} + | sort)
}
snapshot >"$out/before.txt"
cp "$out/registry.txt" "$out/registry-before.txt"

(cd "$out/cd" && env KESTO_DRIVE_C="$out/c" KESTO_DRIVE_D="$out/cd" KESTO_DRIVETYPE_D=cdrom \
  KESTO_WINDIR='C:\WINDOWS' KESTO_REGISTRY="$out/registry.txt" KESTO_SELECT_DIR='C:\Games' \
  KESTO_CONSOLE="$out/console.txt" KESTO_INPUT="$out/input/%p.txt" KESTO_FRAME_DUMP="$out/frames/%p:10" \
  KESTO_SEED="${KESTO_SEED:-5}" XDG_RUNTIME_DIR="$out/run" ./vantrel >"$out/launcher.log" 2>&1)
cat "$out/launcher.log"

grep -q "Kesto is installed" "$out/launcher.log" || fail "the game was not installed"
! grep -q "No link to Kesto" "$out/launcher.log" || fail "the Start menu got no link"
grep -E '^(result|hash) ' "$out/console.txt" 2>/dev/null || fail "the installed game printed no result and hash"
grep -qE '^result [0-9]+-[0-9]+$' "$out/console.txt" && grep -qE '^hash [0-9a-f]{16}$' "$out/console.txt" ||
  fail "the installed game printed no result and hash"
[ ! -e "$out/c/Games/Kesto" ] || fail "C:\\Games\\Kesto is still there"
snapshot >"$out/after.txt"
diff "$out/before.txt" "$out/after.txt" || fail "the uninstall left C: or the CD changed"
for key in 'SOFTWARE\VZ Raruvo\The KU Veltane League Kesto Demo' \
  'SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\Kesto' \
  'SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Kesto'; do
  ! grep -qiF "[HKEY_LOCAL_MACHINE\\$key]" "$out/registry.txt" || fail "the key $key is still there"
done
lost=$(grep -Fxv -f "$out/registry.txt" "$out/registry-before.txt")
[ -z "$lost" ] || fail "the uninstall took from the registry: $lost"
echo "cdroad: installed in C:\\Games\\Kesto, played, uninstalled; C:, the CD and the registry as they were"
