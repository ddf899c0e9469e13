#!/usr/bin/env bash
# The external note editor on the real terminal: with separate note files and a small script as
# the configured editor, "Add/Modify Notes" runs the script in the data directory with the ID
# number as its last argument ("./" in front of an ID that starts with '-'), the terminal handed
# over; a Ctrl-C sent to QLN meanwhile is ignored, and QLN comes back to the notes menu.
set -u
. "$(dirname "$0")/lib.bash"

"$(dirname "$QLN_BIN")/qln-sample" "$TTY_DIR" --people 20 --seed 3 >/dev/null || exit 1
# The configuration block of the program, with separate note files and the script as editor.
off=$(grep -obUa "<<cFg>>" "$QLN_BIN" | head -1 | cut -d: -f1)
tail -c +$((off + 1)) "$QLN_BIN" | head -c 1141 >"$TTY_DIR/config.img"
printf '\001' | dd of="$TTY_DIR/config.img" bs=1 seek=809 conv=notrunc 2>/dev/null
printf 'sh ed.sh' | dd of="$TTY_DIR/config.img" bs=1 seek=1027 conv=notrunc 2>/dev/null
export QLN_CONFIG_FILE="$TTY_DIR/config.img"
cat >"$TTY_DIR/ed.sh" <<'SCRIPT'
printf '%s|%s\n' "$PWD" "$*" >editor.args
kill -INT $PPID
printf 'Written by the editor.\r\n' >>"$1"
SCRIPT

tty_start
tty_main_menu || exit 1
# RIN 5 gets the ID "-k5".
tty_modify_individual 5 || exit 1
tty_keys C-End F10
tty_keys -- -k5
tty_keys F1
tty_wait "Would you like to create notes? (Y/N)" || exit 1
tty_keys n
tty_wait "MODIFY DATA MENU" || exit 1
tty_keys 0
tty_wait "MAIN MENU" || exit 1
tty_keys 5
tty_wait "NOTES--FIND INDIVIDUAL MENU" || exit 1
tty_know_rin 5 || exit 1
tty_wait "Add/Modify Notes" || exit 1
tty_keys 1
for _ in $(seq 1 300); do [ -f "$TTY_DIR/-k5" ] && break; sleep 0.05; done
tty_wait "Add/Modify Notes" || exit 1
tty_keys 0 0 0
tty_wait "BACKUP REMINDER!" || exit 1
tty_keys Enter
tty_wait_exit || exit 1
[ "$(cat "$TTY_DIR/exit")" = 0 ] || { echo "exit code $(cat "$TTY_DIR/exit")"; exit 1; }
[ "$(cat "$TTY_DIR/editor.args")" = "$TTY_DIR|./-k5" ] || { echo "editor args: $(cat "$TTY_DIR/editor.args")"; exit 1; }
[ "$(cat "$TTY_DIR/-k5")" = $'Written by the editor.\r' ] || { echo "note file"; exit 1; }
diff <(grep -o 'icanon\|-icanon\|echo \|-echo ' "$TTY_DIR/stty.before") \
  <(grep -o 'icanon\|-icanon\|echo \|-echo ' "$TTY_DIR/stty.after") >/dev/null ||
  { echo "terminal modes not restored"; exit 1; }
"$(dirname "$QLN_BIN")/qln-check" "$TTY_DIR" >/dev/null || { echo "data set not sound"; exit 1; }
echo "ok"
