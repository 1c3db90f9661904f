#!/usr/bin/env bash
# Installs the dependencies, builds (build/plain), and runs every test headless.
# JOBS: how many compilers and tests at once (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
bash scripts/deps.sh test
bash scripts/build.sh test
ctest --preset plain -j"$jobs"
