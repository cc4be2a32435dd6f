#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in its working
# folder (./work, laid out from data/ the first time).
set -euo pipefail
cd "$(dirname "$0")"
root=$(pwd)

./scripts/install-deps
build=${ZEMBRIK_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target Zembrik

work=${ZEMBRIK_WORK_DIR:-$root/work}
if [ ! -d "$work" ]; then
  mkdir -p "$work"
  cp -r data/. "$work"/
  for d in db log templates forms myforms ourforms havremontforms scanned optik backup releases sounds; do
    mkdir -p "$work/$d"
  done
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "No display found. Start the program under a virtual display instead:"
  echo "  xvfb-run -a -s '-screen 0 1280x1024x24' ./run.sh"
  exit 1
fi

cd "$work"
exec "$root/$build/bin/Zembrik" "$@"
