#!/usr/bin/env bash
# Configures and builds into build/ (or $TLV_BUILD). ccache is used when installed.
# Usage: build.sh [TARGET...]   without targets everything is built (program, tools, tests, benchmarks).
# TLV_CONFIGURE: "always" (the default) configures on every call; "if-needed" only a build directory
# that has not been configured yet (a configured one runs CMake again by itself when a
# CMakeLists.txt changes); "only" configures and builds nothing.
# TLV_JOBS sets the build's parallelism (default: the number of processors).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${TLV_BUILD:-$ROOT/build}"
if [ "${TLV_CONFIGURE:-always}" != if-needed ] || [ ! -f "$BUILD/CMakeCache.txt" ]; then
  LAUNCHER=()
  command -v ccache >/dev/null 2>&1 && LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${LAUNCHER[@]}" >/dev/null
fi
[ "${TLV_CONFIGURE:-always}" = only ] && exit 0
TARGETS=()
for t in "$@"; do TARGETS+=(--target "$t"); done
cmake --build "$BUILD" -j"${TLV_JOBS:-$(nproc)}" "${TARGETS[@]}"
