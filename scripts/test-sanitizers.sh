#!/usr/bin/env bash
# Builds the test programs under AddressSanitizer + UndefinedBehaviorSanitizer
# and under ThreadSanitizer (the `asan` and `tsan` presets of
# CMakePresets.json, in build/asan and build/tsan), and runs the whole suite
# under each with the options and suppressions of its test preset. Any finding
# fails the run.
#   bash scripts/test-sanitizers.sh          # both
#   bash scripts/test-sanitizers.sh tsan     # one of them
# JOBS: how many compilers and tests at once (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}  # fewer on a shared machine
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(asan tsan)

run_kind() {
  local kind=$1
  case "$kind" in
    asan|tsan) ;;
    *) echo "unknown sanitizer build: $kind" >&2; return 2 ;;
  esac
  echo "== $kind: building in build/$kind"
  cmake --preset "$kind" >/dev/null
  cmake --build --preset "$kind" -j"$jobs"
  echo "== $kind: running the suite"
  # Recent kernels randomise mappings more widely than ThreadSanitizer allows.
  local wrap=()
  if [ "$kind" = tsan ] && command -v setarch >/dev/null; then wrap=(setarch "$(uname -m)" -R); fi
  "${wrap[@]}" ctest --preset "$kind" -j"$jobs" --timeout 600
}

status=0
for kind in "${kinds[@]}"; do
  run_kind "$kind" || status=1
done
exit $status
