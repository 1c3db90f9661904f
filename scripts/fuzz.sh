#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (`cmake --preset fuzz`, into
# build/fuzz) and runs each for SECONDS (default 60), JOBS of them at once.
# Fails when any target finds something: a crash, a leak, undefined
# behaviour, an exception, an input that takes over 30 s or over 3 GB.
# Findings (the input and the log) are left in build/fuzz-findings/<target>/.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]      # TARGET: extract, picture, ...
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${JOBS:-$(nproc)}  # JOBS: fewer on a shared machine
seconds=${1:-60}
[ $# -gt 0 ] && shift
case "$seconds" in ''|*[!0-9]*) echo "usage: fuzz.sh [SECONDS] [TARGET...]" >&2; exit 2 ;; esac
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/*_fuzz.cpp; do
    name=$(basename "$src" _fuzz.cpp)
    targets+=("$name")
  done
fi

echo "== fuzz: building in build/fuzz"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$jobs" --target "${targets[@]/#/fuzz_}"

findings=$root/build/fuzz-findings
corpora=$root/build/fuzz-corpus
# The limits: inputs of up to 64 KiB (a page with many tags, a picture of a
# few blocks), 30 s for one input, 3 GB for the process (the largest picture
# allowed, 256 MB of pixels, with its working copies under AddressSanitizer).
limits=(-max_len=65536 -timeout=30 -rss_limit_mb=3072)
export ASAN_OPTIONS="detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:suppressions=$root/scripts/sanitizers/asan.supp"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

run_one() {
  local name=$1 program=$root/build/fuzz/fuzz/fuzz_$1
  local out=$findings/$name dict=()
  rm -rf "$out"
  mkdir -p "$out" "$corpora/$name"
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  # New inputs go to the first folder; the committed seeds are only read.
  timeout --kill-after=30 $((seconds + 300)) \
    "$program" "${limits[@]}" "${dict[@]}" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$out/" "$corpora/$name" "fuzz/corpus/$name" >"$out/fuzz.log" 2>&1
}

echo "== fuzz: running ${targets[*]} for ${seconds} s each, $jobs at once"
declare -A pids
running=0
for name in "${targets[@]}"; do
  [ -f "fuzz/${name}_fuzz.cpp" ] || { echo "no such fuzz target: $name" >&2; exit 2; }
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_one "$name" &
  pids[$name]=$!
  running=$((running + 1))
done

status=0
for name in "${targets[@]}"; do
  rc=0
  wait "${pids[$name]}" || rc=$?
  out=$findings/$name
  # An input slower than 10 s is kept as slow-unit-* for a look; only one
  # past the 30 s limit is a finding (timeout-*).
  found=$(find "$out" -type f ! -name fuzz.log ! -name 'slow-unit-*' | sort)
  slow=$(find "$out" -type f -name 'slow-unit-*' | sort)
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/fuzz.log" | tail -1)
  if [ "$rc" -ne 0 ] || [ -n "$found" ]; then
    status=1
    echo "== fuzz: $name FOUND SOMETHING (exit $rc); input and log in $out:"
    grep -E "^(==[0-9]+==ERROR|SUMMARY|.*runtime error|ALARM|==[0-9]+== ERROR: libFuzzer)" "$out/fuzz.log" | head -5 || true
    [ -n "$found" ] && echo "$found"
  else
    echo "== fuzz: $name: nothing found in ${runs:-?} runs"
  fi
  [ -z "$slow" ] || echo "   (inputs slower than 10 s, kept for a look: $slow)"
done
exit $status
