#!/usr/bin/env bash
# The mouse on the real terminal: SGR mouse reports (press and release) through the real key
# decoder. The terminal reports the mouse only while QLN waits with something to click, never
# while a command shell has the terminal, and not after QLN has ended. A click on a menu entry
# chooses it, a click anywhere answers a "Press <Return>" message, the right button answers N.
set -u
. "$(dirname "$0")/lib.bash"

# Mouse reporting as the pane sees it: "any sgr" flags, 1 when on.
flags() { tmux -L "$TTY_SOCK" display -p -t qln '#{mouse_any_flag} #{mouse_sgr_flag}'; }
# click ROW COL [BUTTON]: press and release at a 0-based cell (button 0 left, 2 right).
click() {
  local b=${3:-0} x=$(($2 + 1)) y=$(($1 + 1))
  local press release
  press=$(printf '\033[<%d;%d;%dM' "$b" "$x" "$y" | od -An -tx1)
  release=$(printf '\033[<%d;%d;%dm' "$b" "$x" "$y" | od -An -tx1)
  # shellcheck disable=SC2086
  tty_keys -H $press $release
}

export SHELL=/bin/sh
tty_start
tty_main_menu || exit 1
[ "$(flags)" = "1 1" ] || { echo "mouse reporting off at the menu: $(flags)"; exit 1; }
# "8. System Utilities" is row 15, column 27.
click 15 30
tty_wait "SYSTEM UTILITIES MENU" || exit 1
tty_keys 1
tty_wait "Kinvault Data File creation complete." || exit 1
# The message is answered by a click anywhere.
click 3 70
tty_wait "SYSTEM UTILITIES MENU" || exit 1
before=$(md5sum "$TTY_DIR/indiv2.dat")
tty_keys 1
tty_wait "Do you wish to continue creating the Kinvault data files? (Y/N)" || exit 1
# The right button answers N: the data stays.
click 5 5 2
tty_wait "SYSTEM UTILITIES MENU" || exit 1
[ "$(md5sum "$TTY_DIR/indiv2.dat")" = "$before" ] || { echo "the data files were created again"; exit 1; }
# No mouse reports while the shell has the terminal.
tty_keys F12
tty_wait "Enter 'exit' to return to QLN" || exit 1
[ "$(flags)" = "0 0" ] || { echo "mouse reporting on in the shell: $(flags)"; exit 1; }
tty_keys "exit" Enter
tty_wait "SYSTEM UTILITIES MENU" || exit 1
sleep 0.2
[ "$(flags)" = "1 1" ] || { echo "mouse reporting not back after the shell: $(flags)"; exit 1; }
tty_keys 0
tty_wait "MAIN MENU" || exit 1
tty_keys 0
tty_wait "BACKUP REMINDER!" || exit 1
click 12 40
tty_wait_exit || exit 1
[ "$(cat "$TTY_DIR/exit")" = 0 ] || { echo "exit code $(cat "$TTY_DIR/exit")"; exit 1; }
[ "$(flags)" = "0 0" ] || { echo "mouse reporting left on after the end: $(flags)"; exit 1; }
cmp -s "$TTY_DIR/stty.before" "$TTY_DIR/stty.after" || { echo "terminal modes not restored"; exit 1; }
echo "ok"
