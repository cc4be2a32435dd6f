#!/usr/bin/env bash
# Kills the program's batch reading at random moments, run after run, then
# lets runs finish: no scan may stay hidden as a claim, every sheet must be
# filed once and stand in exactly one result line. Then a journal planted in
# the folder must move nothing from outside it.
#
#   batch_kill_test.sh ZEMBRIK SHEETGEN DATA_DIR [KILLS] [SEED]
set -euo pipefail
zembrik=$(realpath "$1") sheetgen=$(realpath "$2") data=$(realpath "$3") kills=${4:-25}
RANDOM=${5:-64}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$data/db" "$data/templates" "$work"/
mkdir -p "$work/scanned" "$work/log"
export QT_QPA_PLATFORM=offscreen

sheets=40
for n in $(seq 1124 $((1124 + sheets - 1))); do
  "$sheetgen" scan --qr-code --school 1 --instance 1001 --student "$n" --booklet A \
    --answers BAAEDCBABABB________ABEECBCACE__________DCCEDABA --dpi 300 --seed "$n" \
    --out "$work/scanned/s_$n.jpg" >/dev/null
done

cd "$work"
read_folder() { "$zembrik" -u demo -p Zembrik.Demo1 -d scanned >/dev/null 2>&1; }

for k in $(seq 1 "$kills"); do
  "$zembrik" -u demo -p Zembrik.Demo1 -d scanned >/dev/null 2>&1 &
  pid=$!
  # Start-up and login take about 0.4 s, a sheet about 0.15 s: the kills
  # land while a few sheets are read and filed, and the folder lasts.
  sleep "0.$((35 + RANDOM % 30))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  # Claims a killed run left (the next run settles them).
  claimed=$((${claimed:-0} + $(find scanned -maxdepth 1 -name '.*.zbclaim' | wc -l)))
done
# Runs that finish, until one finds nothing left to read (exit code 4).
for _ in 1 2 3; do
  rc=0
  read_folder || rc=$?
  [ "$rc" -eq 4 ] && break
done

fail=0
hidden=$(find scanned -maxdepth 1 -name '.*.zbclaim*' | wc -l)
if [ "$hidden" -ne 0 ]; then
  echo "FAIL: $hidden claims left hidden:"; find scanned -maxdepth 1 -name '.*.zbclaim*'; fail=1
fi
left=$(find scanned -maxdepth 1 -name '*.jpg' | wc -l)
if [ "$left" -ne 0 ]; then echo "FAIL: $left scans left unread"; fail=1; fi
filed=$(find scanned/success -maxdepth 1 -name '*.jpg' 2>/dev/null | wc -l)
if [ "$filed" -ne "$sheets" ]; then echo "FAIL: $filed scans filed, $sheets expected"; fail=1; fi
# A sheet's line starts with its code; the correction files hold no sheet here.
codes=$(cat scanned/TaramaSonucu_2*.txt | grep -v '^#' | grep -oE '^[0-9]+' | sort || true)
distinct=$(printf '%s\n' "$codes" | sort -u | grep -c . || true)
repeated=$(printf '%s\n' "$codes" | uniq -d)
if [ "$distinct" -ne "$sheets" ]; then echo "FAIL: $distinct sheets have a result line, $sheets expected"; fail=1; fi
if [ -n "$repeated" ]; then echo "FAIL: sheets with more than one line: $repeated"; fail=1; fi

# A planted journal names a file outside the folder as the copy to file,
# and /dev/zero as its result file: the claim is read again, nothing moves.
mkdir -p outside
printf 'secret' >outside/secret.jpg
"$sheetgen" scan --qr-code --school 1 --instance 1001 --student 2000 --booklet A \
  --answers BAAEDCBABABB --dpi 300 --seed 200 --out outside/p.jpg >/dev/null
mv outside/p.jpg scanned/.p.jpg.zbclaim
journal() { # result file, copy to file
  local fields=("$1" 0 "$2" x.jpg x.jpg 0 "line")
  printf 'zembrik-claim 1\n'
  for f in "${fields[@]}"; do printf '%d:%s\n' "${#f}" "$f"; done
}
journal "$work/outside/r.txt" "$work/outside/secret.jpg" >scanned/.p.jpg.zbclaim.line
printf 'line\n' >outside/r.txt
read_folder || true
if [ "$(cat outside/secret.jpg 2>/dev/null)" != secret ]; then echo "FAIL: a planted journal moved outside/secret.jpg"; fail=1; fi
if [ "$(find scanned/success -name '*20000_*' | wc -l)" -ne 1 ]; then
  echo "FAIL: the planted claim was not read again"; fail=1
fi
"$sheetgen" scan --qr-code --school 1 --instance 1001 --student 2010 --booklet A \
  --answers BAAEDCBABABB --dpi 300 --seed 201 --out outside/q.jpg >/dev/null
mv outside/q.jpg scanned/.q.jpg.zbclaim
journal /dev/zero "$work/scanned/.q.jpg.zbclaim" >scanned/.q.jpg.zbclaim.line
rc=0
timeout 60 "$zembrik" -u demo -p Zembrik.Demo1 -d scanned >/dev/null 2>&1 || rc=$?
if [ "$rc" -eq 124 ]; then echo "FAIL: a journal naming /dev/zero kept the run reading"; fail=1; fi
if [ "$(find scanned/success -name '*20100_*' | wc -l)" -ne 1 ]; then echo "FAIL: the claim with /dev/zero was not read again"; fail=1; fi

[ "$fail" -eq 0 ] && echo "PASS: $kills runs killed (claims found left after a kill: $claimed), $sheets sheets filed once with one line each; planted journals refused"
exit "$fail"
