#!/usr/bin/env bash
# Starts the program on the default data directory rundir/TLV19 (its parent rundir/ is the drive
# root where \TLVI18, \AEAT and \D2_2019 live; TLV_DATA names another one), doing first only the
# steps something asks for, each announced on one line:
#  - setup (scripts/setup.sh) when the package list changed since the last one made here: a stamp
#    in the build directory holds the checksum of the setup script, which holds the list;
#  - configure when the build directory has not been configured yet;
#  - build of the program and of the shipped files only (targets tlv19 and tlv_dist, not the tests),
#    with the build's own progress, when a file of the project is newer than the last build made
#    here (or the program or the shipped files are missing);
#  - the data directory, on the first run, as a copy of the shipped files (build/dist).
# A start with nothing changed runs none of them and reaches the program at once.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(realpath -m "${TLV_BUILD:-$ROOT/build}")"
DATA="$(realpath -m "${TLV_DATA:-$ROOT/rundir/TLV19}")"
SETUP_STAMP="$BUILD/.tlv-setup-stamp"
BUILD_STAMP="$BUILD/.tlv-run-stamp"
export TLV_BUILD="$BUILD"

step() { printf 'TALVERO-19: %s\n' "$1"; }
fail() { printf 'TALVERO-19: %s\n' "$1" >&2; exit 1; }

# Setup, when the package list is not the one of the last setup.
packages="$(cksum <"$ROOT/scripts/setup.sh")"
if [ ! -f "$SETUP_STAMP" ] || [ "$(cat "$SETUP_STAMP")" != "$packages" ]; then
  step "instalando los paquetes necesarios (scripts/setup.sh) ..."
  bash "$ROOT/scripts/setup.sh" || fail "la instalación de paquetes ha fallado"
  mkdir -p "$BUILD"
  printf '%s\n' "$packages" >"$SETUP_STAMP"
fi

# True when the program must be built: something is missing, or a file of the project (outside
# version control data, build directories and data directories) is newer than the last build.
needs_build() {
  [ -x "$BUILD/start/tlv19" ] && [ -f "$BUILD/dist/TLVTEXTO.DBF" ] && [ -f "$BUILD_STAMP" ] || return 0
  local newer
  newer="$(find "$ROOT" \( -path "$ROOT/.git" -o -path "$ROOT/build*" -o -path "$BUILD" -o -path "$ROOT/rundir" \
                           -o -path "$DATA" \) -prune -o -type f -newer "$BUILD_STAMP" -print -quit)"
  [ -n "$newer" ]
}

if needs_build; then
  # The stamp takes the time the build starts: a file changed while it runs is built next time.
  mkdir -p "$BUILD"
  touch "$BUILD_STAMP.new"
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    step "configurando la compilación en $BUILD ..."
    TLV_CONFIGURE=only bash "$ROOT/scripts/build.sh" || fail "la configuración de la compilación ha fallado"
  fi
  step "compilando el programa (la primera vez tarda varios minutos) ..."
  TLV_CONFIGURE=if-needed bash "$ROOT/scripts/build.sh" tlv19 tlv_dist || fail "la compilación ha fallado"
  mv "$BUILD_STAMP.new" "$BUILD_STAMP"
fi

if [ ! -d "$DATA" ]; then
  step "preparando el directorio de datos $DATA ..."
  mkdir -p "$DATA"
  cp "$BUILD/dist/"* "$DATA/"
fi
cd "$DATA"
exec "$BUILD/start/tlv19"
