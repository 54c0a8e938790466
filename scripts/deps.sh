#!/bin/sh
# Installs the Debian packages the build needs when they are missing.
# Optional packages (SDL2, the lld linker, espeak-ng and its library for
# the sample data's voices, and the virtual X server, window manager and
# key presser the tests of a real window use) never make this step fail.
required="cmake ninja-build g++ bison libgtest-dev libgmock-dev libbenchmark-dev pkg-config libssl-dev ccache clang libclang-rt-14-dev"
optional="libsdl2-dev lld espeak-ng libespeak-ng-dev xvfb openbox xdotool x11-utils"

missing=""
for p in $required $optional; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" != 0 ]; then
  echo "missing packages:$missing"
  echo "run: sudo apt-get update && sudo apt-get install -y$missing"
  exit 0
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -qq || true
for p in $required; do
  case " $missing " in *" $p "*) apt-get install -y -qq "$p" || { echo "deps: cannot install $p"; exit 1; } ;; esac
done
for p in $optional; do
  case " $missing " in *" $p "*) apt-get install -y -qq "$p" || echo "deps: optional $p not installed; building without it" ;; esac
done
exit 0
