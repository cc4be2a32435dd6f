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

if [ ! -d "$work" ]; then
  mkdir -p "$work"
  cp -r data/. "$work"/
  for d in db log templates forms myforms ourforms havremontforms scanned optik backup releases sounds; do
    mkdir -p "$work/$d"
  done
else
  # The program's own files follow the program: an older working folder would
  # show empty texts for new messages and print sheets on old pictures. A copy
  # that differs is kept under backup/ first; the user's data is not touched.
  kept="$work/backup/replaced-$(date +%Y%m%d-%H%M%S)"
  renewed=0 keptCount=0
  while IFS= read -r -d '' shipped; do
    rel=${shipped#data/}
    target="$work/$rel"
    if [ -f "$target" ] && cmp -s "$shipped" "$target"; then continue; fi
    if [ -f "$target" ]; then
      mkdir -p "$(dirname "$kept/$rel")"
      cp -p "$target" "$kept/$rel"
      keptCount=$((keptCount + 1))
    fi
    mkdir -p "$(dirname "$target")"
    cp "$shipped" "$target"
    renewed=$((renewed + 1))
  done < <(find data/db -maxdepth 1 -name 'Language_*.xml' -print0; find data/forms data/templates data/sounds -type f -print0)
  if [ "$renewed" -gt 0 ]; then
    echo "Renewed $renewed of the program's own files in $work."
    if [ "$keptCount" -gt 0 ]; then echo "The $keptCount earlier copies that differed are in $kept."; fi
  fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != offscreen ]; then
  echo "No display found. Start the program under a virtual display instead:"
  echo "  xvfb-run -a -s '-screen 0 1280x1024x24' ./run.sh"
  exit 1
fi

cd "$work"
exec "$build/bin/Zembrik" "$@"
