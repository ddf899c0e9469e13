#!/usr/bin/env bash
# Add Family on the real terminal: data files created, a new husband typed in, no wife, the
# marriage saved with F1, one new child, "No more children--STORE RECORD"; then the data set is
# checked and the family's links read back from the bytes.
set -u
. "$(dirname "$0")/lib.bash"

tty_start
tty_main_menu || exit 1
tty_create_data_files || exit 1
tty_keys 0
tty_wait "MAIN MENU" || exit 1
tty_keys 1
tty_wait "DATA ENTRY MENU" || exit 1
tty_keys 2
tty_wait "IDENTIFY HUSBAND" || exit 1
tty_keys 1
tty_wait "(Husband)" || exit 1
# The sex is preset: the surname is the first field.
tty_keys Quill Enter
tty_wait "Please verify name spelling:" || exit 1
tty_keys Quill Enter Adam Enter
tty_wait "Please verify name spelling:" || exit 1
tty_keys Adam Enter
tty_wait "Given1:Adam" || exit 1
tty_keys F1
tty_wait "Would you like to create notes? (Y/N)" || exit 1
tty_keys n
tty_wait "IDENTIFY WIFE" || exit 1
tty_keys 4
tty_wait "MARRIAGE DATA" || exit 1
tty_keys F1
tty_wait "IDENTIFY CHILD #1" || exit 1
tty_keys 1
tty_wait "(Child #1)" || exit 1
tty_keys F Enter Quill Enter Ruth Enter
tty_wait "Please verify name spelling:" || exit 1
tty_keys Ruth Enter
tty_wait "Given1:Ruth" || exit 1
tty_keys F1
tty_wait "Would you like to create notes? (Y/N)" || exit 1
tty_keys n
tty_wait "IDENTIFY CHILD #2" || exit 1
tty_keys 4
tty_wait "FAMILY NUMBER:1" || exit 1
tty_screen | grep -q "1\. Ruth QUILL" || { echo "child not shown"; tty_screen; exit 1; }
tty_keys Enter
tty_wait "DATA ENTRY MENU" || exit 1
tty_keys 0 0
tty_wait "BACKUP REMINDER!" || exit 1
tty_keys Enter
tty_wait_exit || exit 1
[ "$(cat "$TTY_DIR/exit")" = 0 ] || { echo "exit code $(cat "$TTY_DIR/exit")"; exit 1; }
"$(dirname "$QLN_BIN")/qln-check" "$TTY_DIR" >/dev/null || { echo "data set not sound"; exit 1; }
# u16 at a byte offset of a file.
u16() { od -An -tu2 -j "$2" -N2 "$1" | tr -d ' '; }
# marr2.dat record 1 starts after one 28-byte header record: husband 1, youngest child 2.
[ "$(u16 "$TTY_DIR/marr2.dat" 28)" = 1 ] || { echo "husband not linked"; exit 1; }
[ "$(u16 "$TTY_DIR/marr2.dat" 32)" = 2 ] || { echo "child not linked"; exit 1; }
# indiv2.dat records are 92 bytes after one header record: the husband's own_marriage and the
# child's parents_marriage are 1.
[ "$(u16 "$TTY_DIR/indiv2.dat" $((92 + 76)))" = 1 ] || { echo "own_marriage"; exit 1; }
[ "$(u16 "$TTY_DIR/indiv2.dat" $((184 + 78)))" = 1 ] || { echo "parents_marriage"; exit 1; }
echo "ok"
