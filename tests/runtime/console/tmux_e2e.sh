#!/usr/bin/env bash
# End-to-end test of the terminal backend in a real terminal (tmux):
#  1. in a window smaller than 80 x 25 the program shows the size notice and
#     waits; once the window is resized it shows its screen;
#  2. the screen tmux shows equals, line by line, the headless rendering of
#     the same screen;
#  3. colours: the enhanced pair "GR+/B+" is bright yellow on bright blue
#     (bold yellow on blue with 8 colours), "R+/G*" bright red on bright green;
#  4. the cursor stands where the program put it;
#  5. suspended for an external program, the console gives the terminal up
#     and afterwards draws its whole screen again;
#  6. the keys tmux sends decode to the console's key codes.
# Usage: tmux_e2e.sh CONSOLE_DEMO TERM
set -u
demo=$1
term=${2:-xterm-256color}
sock_prefix=tlvcon
# shellcheck source=../tmux_lib.sh
source "$(dirname "$0")/../../tmux_lib.sh"

"$demo" --headless >"$tmp/headless.txt" || fail "headless run"
head -n 25 "$tmp/headless.txt" | sed 's/ *$//' >"$tmp/expected.txt"

printf 'set -g status off\nset -g remain-on-exit on\n' >"$tmp/tmux.conf"
tmux -L "$sock" -f "$tmp/tmux.conf" new-session -d -s tlv -x 70 -y 20 \
  "env TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 '$demo' --terminal '$tmp/keys.txt' '$tmp/ready'" ||
  fail "tmux did not start"

# 1. Too small: the notice, and the program waits.
notice() { tmux -L "$sock" capture-pane -p -t tlv | grep -q "La ventana debe tener al menos 80 columnas y 25 filas"; }
wait_for notice || fail "no size notice in a 70 x 20 window"
[ ! -e "$tmp/ready" ] || fail "the program went on in a window too small"
tmux -L "$sock" resize-window -t tlv -x 80 -y 25 || fail "resize-window"
wait_for test -e "$tmp/ready" || fail "the program did not go on after the resize"
grep -qx colour "$tmp/ready" || fail "the terminal $term was not taken as a colour display"

# 2. The terminal shows the headless rendering.
same_screen() {
  tmux -L "$sock" capture-pane -p -t tlv | head -n 25 | sed 's/ *$//' >"$tmp/actual.txt"
  cmp -s "$tmp/expected.txt" "$tmp/actual.txt"
}
if ! wait_for same_screen; then
  diff "$tmp/expected.txt" "$tmp/actual.txt" >&2
  fail "terminal screen differs from the headless rendering"
fi

# 3. Colours: the SGR parameters in force at the first character of a text.
tmux -L "$sock" capture-pane -p -e -t tlv >"$tmp/colour.txt"
sgr_before() {  # $1 = line number, $2 = text; prints the parameters, one per line
  sed -n "${1}p" "$tmp/colour.txt" | awk -v text="$2" '{
    i = index($0, text); if (i == 0) exit 1
    s = substr($0, 1, i - 1)
    while (match(s, /\033\[[0-9;]*m$/)) {
      seq = substr(s, RSTART + 2, RLENGTH - 3); s = substr(s, 1, RSTART - 1)
      n = split(seq, p, ";"); for (k = 1; k <= n; k++) print p[k]
    }
  }'
}
check_sgr() {  # $1 line, $2 text, rest = parameters that must be present
  local line=$1 text=$2 got
  shift 2
  got=$(sgr_before "$line" "$text" | sort -u | tr '\n' ' ')
  for p in "$@"; do
    echo " $got" | grep -q " $p " || fail "colour of '$text': SGR [$got] lacks $p"
  done
}
if [ "$term" = xterm-256color ]; then
  check_sgr 11 "ñ Ñ" 93 104
  check_sgr 17 "Rojo" 91 102
  check_sgr 13 "¿Año" 37 44
else
  check_sgr 11 "ñ Ñ" 1 33 44
  check_sgr 17 "Rojo" 1 31 42
  check_sgr 13 "¿Año" 37 44
fi

# 4. Cursor position (row 23, column 32).
cursor=$(tmux -L "$sock" display-message -p -t tlv '#{cursor_x} #{cursor_y} #{cursor_flag}')
[ "$cursor" = "32 23 1" ] || fail "cursor: got [$cursor], expected [32 23 1]"

# 5. Suspend and resume around an external program.
external() { tmux -L "$sock" capture-pane -p -t tlv | grep -q "VISOR EXTERNO"; }
tmux -L "$sock" send-keys -t tlv v || fail "send-keys"
wait_for external || fail "the external program did not get the terminal"
tmux -L "$sock" send-keys -t tlv Enter || fail "send-keys"
if ! wait_for same_screen; then
  diff "$tmp/expected.txt" "$tmp/actual.txt" >&2
  fail "screen not redrawn after the external program"
fi

# 6. Keys.
tmux -L "$sock" send-keys -t tlv Up Down Left Right Home End PPage NPage IC DC \
  Escape BSpace C-h C-c C-s C-q C-v Tab BTab Enter C-Left C-Right 'ñ' 'Ñ' '¿' a q ||
  fail "send-keys"
wait_for grep -qx END "$tmp/keys.txt" || fail "the program did not read the keys: $(tr '\n' ' ' <"$tmp/keys.txt")"
expected_keys="118 5 24 19 4 1 6 18 3 22 7 27 8 8 3 19 17 22 9 271 13 26 2 164 165 168 97 END"
got_keys=$(tr '\n' ' ' <"$tmp/keys.txt" | sed 's/ *$//')
[ "$got_keys" = "$expected_keys" ] || fail "keys: got [$got_keys], expected [$expected_keys]"
echo "ok: $term"
