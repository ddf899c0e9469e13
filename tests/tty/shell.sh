#!/usr/bin/env bash
# The command shell (F12): the terminal is handed to the shell in cooked mode, a command runs
# with the prompt that tells how to come back, and after "exit" the program's screen is back
# exactly as it was.
set -u
. "$(dirname "$0")/lib.bash"

export SHELL=/bin/sh
tty_start
tty_main_menu || exit 1
tty_keys 8
tty_wait "SYSTEM UTILITIES MENU" || exit 1
before=$(tty_screen)
tty_keys F12
tty_wait "Enter 'exit' to return to QLN" || exit 1
tty_keys "echo shell-says-\$((6*7))" Enter
tty_wait "shell-says-42" || exit 1
tty_keys "exit" Enter
tty_wait "SYSTEM UTILITIES MENU" || exit 1
sleep 0.2
after=$(tty_screen)
if [ "$before" != "$after" ]; then
  echo "the screen is not back as it was"; diff <(echo "$before") <(echo "$after"); exit 1
fi
# Keys act again.
tty_keys 0
tty_wait "MAIN MENU" || exit 1
tty_keys 0
tty_wait "BACKUP REMINDER!" || exit 1
tty_keys Enter
tty_wait_exit || exit 1
[ "$(cat "$TTY_DIR/exit")" = 0 ] || { echo "exit code $(cat "$TTY_DIR/exit")"; exit 1; }
echo "ok"
