#!/usr/bin/env bash
# The ancestry chart on the real terminal, printed on the screen: a generated person with a
# known father chosen by RIN, three generations without repeated headings; the page shows the
# title, the person at the left and the father one step in after a bar; Return leaves the
# report, then QLN ends.
set -u
. "$(dirname "$0")/lib.bash"

RIN=$(tty_person_with_parents) || exit 1
tty_start
tty_main_menu || exit 1
tty_keys 6
tty_wait "FORMS AND REPORTS" || exit 1
tty_keys 1
tty_wait "Screen" || exit 1
tty_keys 3
tty_wait "FORMS AND REPORTS" || exit 1
tty_keys 2
tty_wait "CHARTS AND FORMS MENU" || exit 1
tty_keys 4
tty_wait "PRINT ANCESTRY CHART" || exit 1
tty_know_rin "$RIN" || exit 1
tty_wait "How many generations?" || exit 1
tty_keys 3 Enter
tty_wait "Would you like headings printed on each page?" || exit 1
tty_keys n
tty_wait "ANCESTRY CHART" || exit 1
# The father's line: a bar in column 7, his name from column 8.
tty_screen | grep -qE '^       \|[A-Z]' || { echo "no father's line"; tty_screen; exit 1; }
for _ in 1 2 3 4; do
  tty_screen | grep -qF "PRINT ANCESTRY CHART" && break
  tty_keys Enter
  sleep 0.3
done
tty_wait "PRINT ANCESTRY CHART" || exit 1
tty_keys 0
tty_wait "CHARTS AND FORMS MENU" || exit 1
tty_keys 0 0 0
tty_wait "BACKUP REMINDER!" || exit 1
tty_keys Enter
tty_wait_exit || exit 1
[ "$(cat "$TTY_DIR/exit")" = 0 ] || { echo "exit code $(cat "$TTY_DIR/exit")"; exit 1; }
echo "ok"
