#!/usr/bin/env bash
# The real tlv19 in a real terminal (tmux, 80 x 25): start, main menu, leave. The pane shows
# exactly what the headless driver dumps for the same keys.
# Usage: tlv19_tmux.sh TLV19 TLVKEYS DIST
set -u
tlv19=$1 tlvkeys=$2 dist=$3
sock_prefix=tlv19
# shellcheck source=../tmux_lib.sh
source "$(dirname "$0")/../tmux_lib.sh"

mkdir -p "$tmp/a/TLV19" "$tmp/b/TLV19"
cp "$dist"/* "$tmp/a/TLV19/"
cp "$dist"/* "$tmp/b/TLV19/"

# The headless screens: the start-up notice and the main menu.
printf '{Dump}{Enter}{Dump}-+' | "$tlvkeys" "$tmp/b/TLV19" >"$tmp/headless.txt" || fail "tlvkeys run"
awk 'BEGIN{n=0} /^----$/{n++; next} /^BELL [0-9]+$/{next} {print > ("'"$tmp"'/h" n ".txt")}' "$tmp/headless.txt"
for n in 0 1; do sed 's/ *$//' "$tmp/h$n.txt" >"$tmp/exp$n.txt"; done

printf 'set -g status off\nset -g remain-on-exit on\n' >"$tmp/tmux.conf"
tmux -L "$sock" -f "$tmp/tmux.conf" new-session -d -s tlv -x 80 -y 25 \
  "cd '$tmp/a/TLV19' && env TERM=xterm-256color '$tlv19'; echo \"TLV19-EXIT=\$?\"; sleep 60" || fail "tmux did not start"

same_as() {
  tmux -L "$sock" capture-pane -p -t tlv | head -n 25 | sed 's/ *$//' >"$tmp/actual.txt"
  cmp -s "$tmp/actual.txt" "$1"
}
wait_for same_as "$tmp/exp0.txt" || { diff "$tmp/exp0.txt" "$tmp/actual.txt" >&2; fail "start-up screen differs"; }
tmux -L "$sock" send-keys -t tlv Enter
wait_for same_as "$tmp/exp1.txt" || { diff "$tmp/exp1.txt" "$tmp/actual.txt" >&2; fail "main menu differs"; }
tmux -L "$sock" send-keys -t tlv - +
# The shell stays after tlv19 so that the terminal keeps everything tlv19 wrote before it ended.
ended() { tmux -L "$sock" capture-pane -p -t tlv | grep -q "TLV19-EXIT="; }
wait_for ended || fail "tlv19 did not end after leaving"
tmux -L "$sock" capture-pane -p -t tlv | grep -q "TLV19-EXIT=0" || fail "tlv19 did not end with status 0"
tmux -L "$sock" capture-pane -p -t tlv | grep -q "Salida de TALVERO-19. Gracias por su utilizaci" || fail "no goodbye on screen"
[ -e "$tmp/a/TLV19/TLVEMPRE.NDX" ] || fail "tables not opened"
echo "tlv19 in tmux: ok"
