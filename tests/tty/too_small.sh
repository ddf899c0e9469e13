#!/usr/bin/env bash
# Keys typed while the terminal is too small act on nothing: at 70x25 the notice shows and "0"
# and Return are not delivered; grown to 80x25 the title screen is still there, waiting.
set -u
. "$(dirname "$0")/lib.bash"

TTY_COLS=70 tty_start
tty_wait "QLN needs a terminal of at least 80 columns" || exit 1
tty_keys 0 Enter
sleep 1
tmux -L "$TTY_SOCK" resize-window -t qln -x 80 -y 25
tty_wait "Press <Return>" || exit 1
sleep 0.3
tty_screen | grep -q "Please enter your selection:" && { echo "a held key reached the program"; exit 1; }
[ -f "$TTY_DIR/exit" ] && { echo "QLN ended"; exit 1; }
tty_main_menu || exit 1
tty_keys 0
tty_wait "BACKUP REMINDER!" || exit 1
tty_keys Enter
tty_wait_exit || exit 1
[ "$(cat "$TTY_DIR/exit")" = 0 ] || { echo "exit code $(cat "$TTY_DIR/exit")"; exit 1; }
echo "ok"
