#!/usr/bin/env bash
# The focus table on the real terminal, on a generated family file of 40 people: an AND focus on
# the women, the browse stepped with the arrow keys, and the user-defined report shown on the
# screen destination.
set -u
. "$(dirname "$0")/lib.bash"

"$(dirname "$QLN_BIN")/qln-sample" "$TTY_DIR" --people 40 --seed 2 >/dev/null || exit 1
tty_start
tty_main_menu || exit 1
tty_keys 7 4
tty_wait "Browse using focus table (40 individuals)" || exit 1
tty_keys 2
tty_wait "Please input fields you wish to focus on." || exit 1
tty_keys F F1
tty_wait "FOCUS SEARCH and USER-DEFINED REPORT MENU" || exit 1
women=$(tty_screen | sed -n 's/.*Browse using focus table (\([0-9]*\) individuals).*/\1/p')
[ -n "$women" ] && [ "$women" -gt 0 ] && [ "$women" -lt 40 ] || { echo "count $women"; exit 1; }
tty_keys 5
tty_wait "Select:  Edit    Notes    Print" || exit 1
first=$(tty_screen | sed -n 's/.*RIN:\([0-9]*\).*/\1/p' | head -1)
tty_keys Right
for _ in $(seq 1 100); do
  now=$(tty_screen | sed -n 's/.*RIN:\([0-9]*\).*/\1/p' | head -1)
  [ -n "$now" ] && [ "$now" != "$first" ] && break
  sleep 0.05
done
[ "$now" -gt "$first" ] || { echo "Right did not move on from $first"; tty_screen; exit 1; }
tty_screen | grep -q "Sex:F" || { echo "not a woman"; tty_screen; exit 1; }
tty_keys x
tty_wait "FOCUS SEARCH and USER-DEFINED REPORT MENU" || exit 1
# The report on the screen destination: Print Forms and Reports is reached from the main menu.
tty_keys 0 0 6 1 3
tty_wait "FORMS AND REPORTS" || exit 1
tty_keys 6 2
tty_wait "FOCUS SEARCH and USER-DEFINED REPORT MENU" || exit 1
tty_keys 6
tty_wait "QLN USER-DEFINED REPORT" || exit 1
tty_keys F1
tty_wait "FOCUS LIST" || exit 1
tty_screen | grep -q "Spouse or \*Father Name" || { echo "no headings"; tty_screen; exit 1; }
tty_keys F2
for _ in $(seq 1 100); do
  tty_screen | grep -qF "FOCUS SEARCH and USER-DEFINED REPORT MENU" && break
  tty_screen | grep -qF "Press <Return>" && tty_keys Enter
  sleep 0.05
done
tty_wait "FOCUS SEARCH and USER-DEFINED REPORT MENU" || exit 1
tty_keys 0 0 0 0
tty_wait "BACKUP REMINDER!" || exit 1
tty_keys Enter
tty_wait_exit || exit 1
[ "$(cat "$TTY_DIR/exit")" = 0 ] || { echo "exit code $(cat "$TTY_DIR/exit")"; exit 1; }
echo ok
