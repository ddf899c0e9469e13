#!/usr/bin/env bash
# The large pedigree on the real terminal: a generated person with a known father found in the
# pedigree browser by RIN, "L" for the large pedigree, the father made the root with F and
# Return (the generations move up by one), "C" back down, the same up again with the mouse (the
# pointer moved onto the father's marker, then a click: SGR mouse reports through the real key
# decoder), then out of the browser and QLN.
set -u
. "$(dirname "$0")/lib.bash"

RIN=$(tty_person_with_parents) || exit 1
tty_start
tty_main_menu || exit 1
tty_keys 4
tty_wait "Select:  Information" || exit 1
tty_keys R
tty_wait "Which RIN?" || exit 1
tty_keys "$RIN" Enter
tty_wait "(Y/N)" || exit 1
tty_keys y
tty_wait "Select:  Information" || exit 1
tty_keys L
tty_wait "    1       2       3       4       5" || exit 1
tty_wait "Exit" || exit 1
tty_keys F Enter
tty_wait "    2       3       4       5       6" || exit 1
tty_keys C
tty_wait "    1       2       3       4       5" || exit 1
# The father's marker is at row 6, column 12 (1-based 7 and 13 in the reports).
tty_keys -H 1b 5b 3c 33 35 3b 31 33 3b 37 4d
tty_keys -H 1b 5b 3c 30 3b 31 33 3b 37 4d 1b 5b 3c 30 3b 31 33 3b 37 6d
tty_wait "    2       3       4       5       6" || exit 1
tty_keys C
tty_wait "    1       2       3       4       5" || exit 1
tty_keys X
tty_wait "Select:  Information" || exit 1
tty_keys X
tty_wait "MAIN MENU" || exit 1
tty_keys 0
tty_wait "BACKUP REMINDER!" || exit 1
tty_keys Enter
tty_wait_exit || exit 1
[ "$(cat "$TTY_DIR/exit")" = 0 ] || { echo "exit code $(cat "$TTY_DIR/exit")"; exit 1; }
echo "ok"
