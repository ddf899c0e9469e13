#!/usr/bin/env bash
# Temporarily Change Configuration lasts until the program ends: a colour changed in one run
# is in force for the rest of that run, the program file is not written, and the next run has
# the delivered colour again.
set -u
. "$(dirname "$0")/lib.bash"

program_before=$(md5sum <"$QLN_BIN")
# The normal characters' colour (row 15, column 48 of the first screen) becomes 14; the screen
# shows it when opened again in the same run.
first=$(headless_screen 'KEYS ENTER "8" "4"' 'KEYS DOWN DOWN DOWN DOWN DOWN DOWN "14" F1' \
  'KEYS F2' 'KEYS "4"')
[ "$(echo "$first" | sed -n 16p | cut -c49-50)" = "14" ] || { echo "not in force:"; echo "$first"; exit 1; }
second=$(headless_screen 'KEYS ENTER "8" "4"')
[ "$(echo "$second" | sed -n 16p | cut -c49-50 | tr -d ' ')" = "7" ] ||
  { echo "kept past the end:"; echo "$second"; exit 1; }
[ "$(md5sum <"$QLN_BIN")" = "$program_before" ] || { echo "the program file was written"; exit 1; }
echo "ok"
