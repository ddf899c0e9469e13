#!/usr/bin/env bash
# Facts and Fun on the real terminal, on a new data set: SOUNDEX finds the dictionary's root
# text, and Find Relationship refuses an empty individual file.
set -u
. "$(dirname "$0")/lib.bash"

tty_start
tty_main_menu || exit 1
tty_create_data_files || exit 1
tty_keys 0 7
tty_wait "FACTS AND FUN MENU" || exit 1
tty_keys 2
tty_wait "for all names:" || exit 1
tty_keys Nam Enter
tty_wait "SOUNDEX code is N500 and matches with the following names:" || exit 1
tty_screen | grep -qx "NAME" || { echo "NAME not listed"; tty_screen; exit 1; }
tty_keys Enter
tty_wait "FACTS AND FUN MENU" || exit 1
tty_keys 1
tty_wait "FIRST INDIVIDUAL" || exit 1
tty_keys 1
tty_wait "Individual file is empty." || exit 1
tty_keys Enter 0
tty_wait "FACTS AND FUN MENU" || exit 1
tty_keys 0 0
tty_wait "BACKUP REMINDER!" || exit 1
tty_keys Enter
tty_wait_exit || exit 1
[ "$(cat "$TTY_DIR/exit")" = 0 ] || { echo "exit code $(cat "$TTY_DIR/exit")"; exit 1; }
echo "ok"
