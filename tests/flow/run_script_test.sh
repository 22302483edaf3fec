#!/usr/bin/env bash
# The start script scripts/run.sh on a copy of the project whose setup script and `cmake` only
# write down that they ran: a first start announces and runs every step (setup, configure, the build
# of the program and the shipped files only, the data directory) and then the program; a second
# start with nothing changed runs none of them and says nothing; a changed source file is built
# again without setup or configure; a changed package list is set up again; a failed build starts
# nothing and is tried again on the next start.
# Usage: run_script_test.sh SOURCE_DIR
set -u
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- output of the last start:" >&2
  cat "$tmp/out" >&2
  echo "--- calls so far:" >&2
  cat "$tmp/calls" >&2
  exit 1
}

clone=$tmp/clone
mkdir -p "$clone/scripts" "$clone/start" "$tmp/bin"
cp "$src/scripts/run.sh" "$src/scripts/build.sh" "$clone/scripts/"
printf '#!/usr/bin/env bash\necho setup >>"%s"\n' "$tmp/calls" >"$clone/scripts/setup.sh"
echo 'int main() {}' >"$clone/start/main.cpp"
: >"$tmp/calls"

# A stand-in for cmake: configure writes a cache; a build prints progress and makes the program (a
# script telling where it runs) and the shipped files; it fails while $tmp/broken exists.
cat >"$tmp/bin/cmake" <<EOF
#!/usr/bin/env bash
echo "cmake \$*" >>"$tmp/calls"
if [ "\$1" = -S ]; then mkdir -p "\$4" && : >"\$4/CMakeCache.txt"; exit 0; fi
[ -e "$tmp/broken" ] && { echo "error: broken build"; exit 2; }
build=\$2
mkdir -p "\$build/start" "\$build/dist"
printf '#!/usr/bin/env bash\necho "TLV19 in \$PWD"\n' >"\$build/start/tlv19"
chmod +x "\$build/start/tlv19"
for f in TLVTEXTO.DBF TLVEMPRE.RES TLVMEMOR.RES; do echo x >"\$build/dist/\$f"; done
echo "[100%] Built target tlv19"
EOF
chmod +x "$tmp/bin/cmake"
export PATH="$tmp/bin:$PATH"
unset TLV_BUILD TLV_DATA TLV_CONFIGURE TLV_JOBS

start() {  # runs the start script; $1 = the status expected
  : >"$tmp/calls.before"
  cp "$tmp/calls" "$tmp/calls.before"
  (cd "$tmp" && bash "$clone/scripts/run.sh") >"$tmp/out" 2>&1
  local rc=$?
  [ "$rc" -eq "$1" ] || fail "start ended with $rc, not $1"
}
new_calls() { diff "$tmp/calls.before" "$tmp/calls" | sed -n 's/^> //p'; }
said() { grep -q "^TALVERO-19: $1" "$tmp/out" || fail "no line \"TALVERO-19: $1\""; }
program_ran() { grep -qx "TLV19 in $clone/rundir/TLV19" "$tmp/out" || fail "the program did not start in rundir/TLV19"; }

# 1. First start: every step, announced, in order; the build is the program and the shipped files.
start 0
said "instalando los paquetes"
said "configurando la compilación"
said "compilando el programa"
said "preparando el directorio de datos"
grep -q '^\[100%\] Built target tlv19$' "$tmp/out" || fail "the build's own progress is not shown"
program_ran
[ "$(new_calls | head -1)" = setup ] || fail "setup did not come first"
new_calls | grep -q -- "^cmake -S $clone -B $clone/build " || fail "not configured"
[ "$(new_calls | grep -c -- '--build')" -eq 1 ] || fail "not built once"
new_calls | grep -q -- "^cmake --build $clone/build -j[0-9]* --target tlv19 --target tlv_dist$" ||
  fail "the build is not limited to the program and the shipped files"
[ -f "$clone/rundir/TLV19/TLVTEXTO.DBF" ] || fail "the data directory was not prepared"

# 2. Second start, nothing changed: no step, no line, straight to the program.
start 0
[ -z "$(new_calls)" ] || fail "a start with nothing changed ran: $(new_calls)"
[ "$(cat "$tmp/out")" = "TLV19 in $clone/rundir/TLV19" ] || fail "a start with nothing changed printed more than the program"
# Files the program writes in its data directory are no reason to build.
echo y >"$clone/rundir/TLV19/TLVEMPRE.DBF"
start 0
[ -z "$(new_calls)" ] || fail "data written by the program caused: $(new_calls)"

# 3. A changed source file: built again, without setup or configure.
echo '// changed' >>"$clone/start/main.cpp"
start 0
said "compilando el programa"
[ "$(new_calls)" = "$(printf 'cmake --build %s/build -j%s --target tlv19 --target tlv_dist' "$clone" "$(nproc)")" ] ||
  fail "a changed source gave: $(new_calls)"
program_ran
start 0
[ -z "$(new_calls)" ] || fail "the build after a change was done again: $(new_calls)"

# 4. A changed package list: set up again, nothing built.
echo '# one more package' >>"$clone/scripts/setup.sh"
start 0
said "instalando los paquetes"
# The setup script itself is a file of the project and newer than the build: a no-op build follows.
[ "$(new_calls | head -1)" = setup ] || fail "a changed package list was not set up: $(new_calls)"
start 0
[ -z "$(new_calls)" ] || fail "setup repeated: $(new_calls)"

# 5. A failed build starts nothing, says so, and is tried again next time.
touch "$tmp/broken"
echo '// broken' >>"$clone/start/main.cpp"
start 1
said "la compilación ha fallado"
grep -q "^TLV19 in" "$tmp/out" && fail "the program started after a failed build"
rm "$tmp/broken"
start 0
new_calls | grep -q -- '--build' || fail "the failed build was not tried again"
program_ran
echo "run.sh: ok"
