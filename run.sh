#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it in its working
# folder (./work, laid out from data/ the first time). ZEMBRIK_BUILD_DIR and
# ZEMBRIK_WORK_DIR move the build and the working folder (absolute, or
# relative to the folder run.sh is started in).
set -euo pipefail
caller=$(pwd)
cd "$(dirname "$0")"
root=$(pwd)
source scripts/build-dirs.sh

./scripts/install-deps
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target Zembrik

./scripts/lay-out-work-folder data "$work"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "No display found. Start the program under a virtual display instead:"
  echo "  xvfb-run -a -s '-screen 0 1280x1024x24' ./run.sh"
  exit 1
fi

cd "$work"
exec "$build/bin/Zembrik" "$@"
