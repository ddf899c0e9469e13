#!/usr/bin/env bash
# 5,000 characters pasted into a 50-character field: every one past the end is refused with the
# error beep, but the beeps do not hold the program up (the bell plays no tone of a length) and
# the burst rings the bell once (a few times when the terminal hands the paste over in
# pieces far apart), not thousands of times.
set -u
. "$(dirname "$0")/lib.bash"

tty_start
tty_main_menu || exit 1
tty_keys 6
tty_wait "FORMS AND REPORTS" || exit 1
tty_keys 1
tty_wait "SET PRINT DESTINATION" || exit 1
tty_keys 2
tty_wait "PRINT TO DISK" || exit 1
tmux -L "$TTY_SOCK" pipe-pane -t qln -o "cat >>'$TTY_DIR/output'"
tty_keys -l "$(head -c 5000 /dev/zero | tr '\0' x)"
tty_keys F2
tty_wait "FORMS AND REPORTS" || exit 1
tmux -L "$TTY_SOCK" pipe-pane -t qln
bells=$(tr -cd '\a' <"$TTY_DIR/output" | wc -c)
[ "$bells" -ge 1 ] && [ "$bells" -le 4 ] || { echo "$bells bells"; exit 1; }
tty_keys 0 0
tty_wait "BACKUP REMINDER!" || exit 1
tty_keys Enter
tty_wait_exit || exit 1
echo "ok"
