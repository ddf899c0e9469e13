#!/usr/bin/env bash
# Pedigree Search on the real terminal: from a great-grandchild up through father and
# grandfather, back down through the children to the start, with letters, the arrow keys (escape
# sequences through the real key decoder) and the information screen on the way, then the
# alphabetic browse; the data set is untouched and sound.
set -u
. "$(dirname "$0")/lib.bash"

"$(dirname "$QLN_BIN")/qln-sample" "$TTY_DIR" --people 300 --seed 11 >/dev/null || exit 1
before=$(cat "$TTY_DIR/indiv2.dat" "$TTY_DIR/marr2.dat" | md5sum)
tty_start 0 nomouse
tty_main_menu || exit 1
tty_keys 4
tty_wait "Other marriage   Alpha browse   mriN   Rin   searcH" || exit 1
tty_keys R
tty_wait "Which RIN?" || exit 1
tty_keys 17 Enter
tty_wait "Is this the individual you want? (Y/N)" || exit 1
tty_keys y
tty_wait "Georg Johann KRUEGER-17" || exit 1
# Up two generations: the father, then his father.
tty_keys F
tty_wait "Jakob Christoph KRUEGER-7" || exit 1
tty_wait " 1-Georg Johann KRUEGER-17" || exit 1
tty_keys F
tty_wait " 2-Jakob Christoph KRUEGER-7" || exit 1
tty_screen | head -3 | grep -qF "Heinrich KRUEGER-4" || { echo "not at the grandfather"; tty_screen; exit 1; }
# His wife, her information screen, and back.
tty_keys S
tty_wait "Katharina SCHNEIDER-5" || exit 1
tty_keys I
tty_wait "Select:  Individual    Marriage" || exit 1
tty_keys I
tty_wait "INDIVIDUAL DATA" || exit 1
tty_keys X
tty_wait "--CHILDREN--" || exit 1
# Down again: the second child, then his first.
tty_keys C
tty_wait "Please input the child number:" || exit 1
tty_keys 2 Enter
tty_wait " 1-Georg Johann KRUEGER-17" || exit 1
tty_keys C
tty_wait "Please input the child number:" || exit 1
tty_keys 1 Enter
tty_wait "--SPOUSE--  MRIN:" || exit 1
tty_screen | sed -n 3p | grep -qF "Georg Johann KRUEGER-17" || { echo "not back"; tty_screen; exit 1; }
# The arrows step through the records.
tty_keys Right
tty_wait "Heinrich KRUEGER-18" || exit 1
tty_keys Left
tty_wait "Georg Johann KRUEGER-17" || exit 1
# The alphabetic browse: a page down, a letter, and back with the highlighted person.
tty_keys A
tty_wait "ALPHABETIC BROWSE" || exit 1
tty_wait "ABCDEFGHIJKLMNOPQRSTUVWXYZ   eXit" || exit 1
tty_keys NPage k
tty_wait "KELLER,Anna-210" || exit 1
tty_keys x
tty_wait "--SPOUSE--  MRIN:" || exit 1
tty_screen | sed -n 3p | grep -qF "Anna KELLER-210" || { echo "not handed over"; tty_screen; exit 1; }
tty_keys X
tty_wait "MAIN MENU" || exit 1
tty_keys 0
tty_wait "BACKUP REMINDER!" || exit 1
tty_keys Enter
tty_wait_exit || exit 1
[ "$(cat "$TTY_DIR/exit")" = 0 ] || { echo "exit code $(cat "$TTY_DIR/exit")"; exit 1; }
cmp -s "$TTY_DIR/stty.before" "$TTY_DIR/stty.after" || { echo "terminal modes not restored"; exit 1; }
after=$(cat "$TTY_DIR/indiv2.dat" "$TTY_DIR/marr2.dat" | md5sum)
[ "$before" = "$after" ] || { echo "the browser changed the data files"; exit 1; }
"$(dirname "$QLN_BIN")/qln-check" "$TTY_DIR" >/dev/null || { echo "data set not sound"; exit 1; }
echo "ok"
