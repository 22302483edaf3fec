#!/usr/bin/env bash
# Sets up the machine, builds, and starts the program on the default data directory.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh"
BUILD="${TLV_BUILD:-$ROOT/build}"
if [ ! -x "$BUILD/app/tlv19" ]; then
  echo "TALVERO-19: the runtime libraries are built and tested (bash scripts/test.sh),"
  echo "but the program tlv19 itself does not exist yet: there is nothing to start."
  exit 1
fi
