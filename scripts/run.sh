#!/usr/bin/env bash
# Sets up the machine, builds, and starts the program on the default data directory
# rundir/TLV19 (its parent rundir/ is the drive root where \TLVI18, \AEAT and \D2_2019 live).
# A first run prepares the directory as a copy of the shipped files (build/dist).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/setup.sh" >/dev/null
bash "$ROOT/scripts/build.sh" >/dev/null
BUILD="${TLV_BUILD:-$ROOT/build}"
DATA="${TLV_DATA:-$ROOT/rundir/TLV19}"
if [ ! -d "$DATA" ]; then
  mkdir -p "$DATA"
  cp "$BUILD/dist/"* "$DATA/"
fi
cd "$DATA"
exec "$BUILD/app/tlv19"
