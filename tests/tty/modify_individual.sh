#!/usr/bin/env bash
# Modify Individual Information on the real terminal: a generated person found by RIN, a given
# name changed on the individual screen and saved with F1 (an escape sequence through the real
# key decoder), then the record read back.
set -u
. "$(dirname "$0")/lib.bash"

"$(dirname "$QLN_BIN")/qln-sample" "$TTY_DIR" --people 50 --seed 3 >/dev/null || exit 1
tty_start
tty_main_menu || exit 1
tty_modify_individual 5 || exit 1
# Sex is the first field, the surname the second, Given1 the third.
tty_keys Enter Enter Zebediah Enter
tty_wait "Please verify name spelling:" || exit 1
tty_keys Zebediah Enter
tty_wait "Given1:Zebediah" || exit 1
tty_keys F1
tty_wait "Would you like to create notes? (Y/N)" || exit 1
tty_keys n
tty_wait "MODIFY DATA MENU" || exit 1
tty_keys 0 0
tty_wait "BACKUP REMINDER!" || exit 1
tty_keys Enter
tty_wait_exit || exit 1
[ "$(cat "$TTY_DIR/exit")" = 0 ] || { echo "exit code $(cat "$TTY_DIR/exit")"; exit 1; }
"$(dirname "$QLN_BIN")/qln-check" "$TTY_DIR" >/dev/null || { echo "data set not sound"; exit 1; }
grep -q Zebediah "$TTY_DIR/name2.dat" || { echo "new name not in the dictionary"; exit 1; }
echo "ok"
