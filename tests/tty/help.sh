#!/usr/bin/env bash
# Help on the real terminal: Alt-H (ESC h through the real key decoder) shows the main menu's
# help window over the menu, Alt-H again the help about help, any other key gives the menu back
# as it was and is not taken as a choice.
set -u
. "$(dirname "$0")/lib.bash"

tty_start
tty_main_menu || exit 1
before=$(tty_screen)
tty_keys M-h
tty_wait "Press any key to continue" || exit 1
tty_screen | grep -qF "MAIN MENU" || { echo "not the main menu's help"; tty_screen; exit 1; }
tty_keys M-h
tty_wait "HELP ABOUT HELP" || exit 1
tty_keys 8
for _ in $(seq 1 100); do
  [ "$(tty_screen)" = "$before" ] && break
  sleep 0.05
done
[ "$(tty_screen)" = "$before" ] || { echo "the menu is not back"; diff <(echo "$before") <(tty_screen); exit 1; }
tty_keys 0
tty_wait "BACKUP REMINDER!" || exit 1
tty_keys Enter
tty_wait_exit || exit 1
[ "$(cat "$TTY_DIR/exit")" = 0 ] || { echo "exit code $(cat "$TTY_DIR/exit")"; exit 1; }
echo "ok"
