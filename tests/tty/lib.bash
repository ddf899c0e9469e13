# Helpers for the real-terminal runs: QLN in an 80x25 tmux pane, keys sent with send-keys, the
# screen read with capture-pane. Sourced by the runs; exits 77 (skipped) without tmux.
command -v tmux >/dev/null 2>&1 || { echo "tmux not installed"; exit 77; }

QLN_BIN=$(readlink -f "$1")
TTY_DIR=$(mktemp -d)
TTY_SOCK="qln-tty-$$"
trap 'tmux -L "$TTY_SOCK" kill-server >/dev/null 2>&1; rm -rf "$TTY_DIR"' EXIT

# tty_start ARGS...: starts QLN in the pane (TTY_COLS columns wide, 80 unless set); after it
# ends the pane records its exit code and the terminal modes, then waits.
tty_start() {
  cat >"$TTY_DIR/run.sh" <<SCRIPT
cd "$TTY_DIR"
stty -a >"$TTY_DIR/stty.before"
"$QLN_BIN" $*
echo \$? >"$TTY_DIR/exit"
stty -a >"$TTY_DIR/stty.after"
sleep 60
SCRIPT
  tmux -L "$TTY_SOCK" -f /dev/null new-session -d -x "${TTY_COLS:-80}" -y 25 -s qln \
    "env TERM=xterm-256color LANG=C.UTF-8 QLN_TODAY=2026-01-02 bash $TTY_DIR/run.sh"
}

# tty_screen: the pane as text, trailing blanks removed.
tty_screen() { tmux -L "$TTY_SOCK" capture-pane -p -t qln | sed 's/[[:space:]]*$//'; }

# tty_wait TEXT: waits up to 15 s for TEXT on the screen.
tty_wait() {
  for _ in $(seq 1 300); do
    tty_screen | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "timed out waiting for: $1"; tty_screen; return 1
}

tty_keys() { tmux -L "$TTY_SOCK" send-keys -t qln "$@"; }

# tty_wait_exit: waits up to 15 s for QLN to end.
tty_wait_exit() {
  for _ in $(seq 1 300); do
    [ -f "$TTY_DIR/exit" ] && [ -f "$TTY_DIR/stty.after" ] && return 0
    sleep 0.05
  done
  echo "QLN did not end"; tty_screen; return 1
}

# headless_screen KEYS-LINES...: the last frame's text of a headless run given the commands.
headless_screen() {
  local input=""
  for line in "$@"; do input+="$line"$'\n'; done
  mkdir -p "$TTY_DIR/headless"
  (cd "$TTY_DIR/headless" && printf '%s' "$input" | QLN_BACKEND=headless QLN_TODAY=2026-01-02 "$QLN_BIN") |
    awk '/^FRAME /{n=0; buf=""; inframe=1; next} inframe && n<25 {buf=buf $0 "\n"; n++; next}
         /^END$/{last=buf; inframe=0} END{printf "%s", last}' | sed 's/[[:space:]]*$//'
}

# tty_main_menu: from the title screen to the main menu.
tty_main_menu() {
  tty_wait "Press <Return>" || return 1
  tty_keys Enter
  tty_wait "Please enter your selection:" || return 1
}

# tty_create_data_files: from the main menu, System Utilities > Create Kinvault Data Files in
# an empty directory; ends on the System Utilities menu.
tty_create_data_files() {
  tty_keys 8
  tty_wait "SYSTEM UTILITIES MENU" || return 1
  tty_keys 1
  tty_wait "Kinvault Data File creation complete." || return 1
  tty_keys Enter
  tty_wait "SYSTEM UTILITIES MENU" || return 1
}

# tty_know_rin RIN: at a menu whose first entry is "Know RIN", the person RIN chosen and
# confirmed.
tty_know_rin() {
  tty_keys 1
  tty_wait "Which RIN?" || return 1
  tty_keys "$1" Enter
  tty_wait "Is this the individual you want? (Y/N)" || return 1
  tty_keys y
}

# tty_modify_individual RIN: from the main menu to the individual screen of RIN.
tty_modify_individual() {
  tty_keys 2
  tty_wait "MODIFY DATA MENU" || return 1
  tty_keys 1
  tty_wait "Know RIN" || return 1
  tty_know_rin "$1" || return 1
  tty_wait "F1 SAVE CHANGES AND EXIT" || return 1
}

# tty_person_with_parents: a generated 50-person data set in $TTY_DIR, and on standard output
# the RIN of its first person whose parents' marriage (bytes 78-79 of the 92-byte record) is set.
tty_person_with_parents() {
  "$(dirname "$QLN_BIN")/qln-sample" "$TTY_DIR" --people 50 --seed 3 >/dev/null || return 1
  local rin
  rin=$(od -An -v -tu1 -w92 "$TTY_DIR/indiv2.dat" | awk 'NR > 1 && ($79 + $80) > 0 {print NR - 1; exit}')
  [ -n "$rin" ] || { echo "no person with parents" >&2; return 1; }
  echo "$rin"
}
