#!/usr/bin/env bash
# A working folder laid out from the shipped data: the database and the
# users file are owner-only, as every save writes them, and hold the shipped
# bytes; a folder laid out before keeps its data and loses the wider modes.
#
#   work_folder_layout_test.sh LAY_OUT_SCRIPT DATA_DIR
set -euo pipefail
layout=$(realpath "$1") data=$(realpath "$2")
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}
stores=(db/Users.xml db/ZembrikData.xml)

# The shipped files are readable by all, as a checkout leaves them.
umask 022
"$layout" "$data" "$tmp/fresh" >/dev/null
for store in "${stores[@]}"; do
  mode=$(stat -c '%a' "$tmp/fresh/$store")
  [ "$mode" = 600 ] || fail "fresh $store has mode $mode, not 600"
  cmp -s "$data/$store" "$tmp/fresh/$store" || fail "fresh $store differs from the shipped file"
done
mode=$(stat -c '%a' "$tmp/fresh/db/Language_tr.xml")
[ "$mode" = 644 ] || fail "the language file has mode $mode; only the stores are owner-only"
for d in log scanned optik backup; do
  [ -d "$tmp/fresh/$d" ] || fail "no $d folder"
done

# A folder laid out by a plain copy, whose database the user has changed.
mkdir -p "$tmp/older"
cp -r "$data/." "$tmp/older"/
chmod 644 "$tmp/older/db/Users.xml" "$tmp/older/db/ZembrikData.xml"
echo '<ZembrikDB>changed</ZembrikDB>' >"$tmp/older/db/ZembrikData.xml"
"$layout" "$data" "$tmp/older" >/dev/null
for store in "${stores[@]}"; do
  mode=$(stat -c '%a' "$tmp/older/$store")
  [ "$mode" = 600 ] || fail "earlier $store has mode $mode, not 600"
done
[ "$(cat "$tmp/older/db/ZembrikData.xml")" = '<ZembrikDB>changed</ZembrikDB>' ] ||
  fail "the user's database was replaced"

if [ "$failures" -gt 0 ]; then exit 1; fi
echo "work folder layout: ok"
