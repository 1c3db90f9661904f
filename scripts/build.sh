#!/usr/bin/env bash
# Configures and builds into build/plain (the `plain` preset of
# CMakePresets.json): `build.sh run` the program alone, `build.sh test` (the
# default) the program, the tests and the benchmarks.
# JOBS: how many compilers at once (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
if [ "${1:-test}" = run ]; then
  # Configured for the program alone unless a build is there already; a
  # compiler's new warning does not keep anyone from running the program.
  [ -f build/plain/CMakeCache.txt ] ||
    cmake --preset plain -DBUILD_TESTING=OFF -DSNAPHARBOR_BENCH=OFF -DSNAPHARBOR_WERROR=OFF >/dev/null
  cmake --build --preset plain -j"$jobs" --target snapharbor
else
  cmake --preset plain -DBUILD_TESTING=ON -DSNAPHARBOR_BENCH=ON -DSNAPHARBOR_WERROR=ON >/dev/null
  cmake --build --preset plain -j"$jobs"
fi
