#!/usr/bin/env bash
# Sets up the machine, builds, and runs the whole test suite.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
bash "$ROOT/scripts/setup.sh"
bash "$ROOT/scripts/build.sh"
BUILD="${TLV_BUILD:-$ROOT/build}"
cd "$BUILD"
ctest --output-on-failure -j"$(nproc)" --timeout 600
