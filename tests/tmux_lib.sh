# Shared by the terminal end-to-end tests: a private tmux server on a unique socket, a temporary
# folder, clean-up on exit, failure with the screen shown, and polling instead of fixed sleeps.
# Source it after setting `sock_prefix`; it defines $sock, $tmp, fail and wait_for.
export LANG=C.UTF-8 LC_ALL=C.UTF-8
unset TMUX
sock="${sock_prefix:-tlv}-$$-$RANDOM"
tmp=$(mktemp -d)
cleanup() {
  tmux -L "$sock" kill-server >/dev/null 2>&1
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- screen now:" >&2
  tmux -L "$sock" capture-pane -p -t tlv >&2 2>/dev/null
  exit 1
}
# Polls a command until it succeeds (at most 10 s).
wait_for() {
  local i
  for ((i = 0; i < 200; i++)); do
    "$@" && return 0
    sleep 0.05
  done
  return 1
}
