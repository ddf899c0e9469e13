#!/usr/bin/env bash
# The real terminal path: raw mode, key decoder, renderer and restore at exit. The same keys
# typed in a headless run and in a tmux pane show the same screen.
set -u
. "$(dirname "$0")/lib.bash"

tty_start
tty_main_menu || exit 1
tty_keys 8
tty_wait "SYSTEM UTILITIES MENU" || exit 1
want=$(headless_screen "KEYS ENTER" 'KEYS "8"' EOF)
got=$(tty_screen)
if [ "$want" != "$got" ]; then
  echo "tmux and headless screens differ"; diff <(echo "$want") <(echo "$got"); exit 1
fi
# A wrong key, then back and out.
tty_keys x
tty_wait "You must enter 1 to 5 or 0" || exit 1
tty_keys 0
tty_wait "MAIN MENU" || exit 1
tty_keys 0
tty_wait "BACKUP REMINDER!" || exit 1
tty_keys Enter
tty_wait_exit || exit 1
[ "$(cat "$TTY_DIR/exit")" = 0 ] || { echo "exit code $(cat "$TTY_DIR/exit")"; exit 1; }
# The terminal is as it was: cooked mode, same settings.
if ! diff -q "$TTY_DIR/stty.before" "$TTY_DIR/stty.after" >/dev/null; then
  echo "terminal modes not restored"; diff "$TTY_DIR/stty.before" "$TTY_DIR/stty.after"; exit 1
fi
# The main screen is back (no alternate screen left on).
tty_screen | grep -q "BACKUP REMINDER" && { echo "alternate screen still shown"; exit 1; }
echo "ok"
