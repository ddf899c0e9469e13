#!/usr/bin/env bash
# Creating the data files on the real terminal: the files appear with their exact first bytes.
set -u
. "$(dirname "$0")/lib.bash"

tty_start
tty_main_menu || exit 1
tty_create_data_files || exit 1
tty_keys 1
tty_wait "Do you wish to continue creating the Kinvault data files? (Y/N)" || exit 1
tty_keys n 0 0
tty_wait "BACKUP REMINDER!" || exit 1
tty_keys Enter
tty_wait_exit || exit 1
[ "$(cat "$TTY_DIR/exit")" = 0 ] || { echo "exit code $(cat "$TTY_DIR/exit")"; exit 1; }
[ "$(stat -c %s "$TTY_DIR/indiv2.dat")" = 92 ] || { echo "indiv2.dat size"; exit 1; }
[ "$(head -c 21 "$TTY_DIR/indiv2.dat")" = " 0         0         " ] || { echo "indiv2.dat header"; exit 1; }
[ "$(dd if="$TTY_DIR/name2.dat" bs=1 skip=23 count=4 2>/dev/null)" = NAME ] || { echo "name root"; exit 1; }
echo "ok"
