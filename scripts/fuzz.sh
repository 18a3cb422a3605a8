#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# (seconds per target: first argument, default 60). A target that fails
# prints the end of its report and the input that failed it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
scripts/install-deps.sh
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTERVANE_BUILD_FUZZ=ON \
  -DTERVANE_BUILD_GUI=OFF -DTERVANE_BUILD_TESTS=OFF > /dev/null
cmake --build build-fuzz -j"$(nproc)"
failed=0
for target in build-fuzz/fuzz/*_fuzz; do
  name=$(basename "$target")
  corpus=build-fuzz/corpus-$name
  artifacts=build-fuzz/artifacts-$name
  log=build-fuzz/$name.log
  mkdir -p "$corpus" "$artifacts"
  echo "== $name ($seconds s)"
  # Seed inputs (fuzz/seeds/NAME) and a dictionary (fuzz/NAME.dict) where a target has them.
  extra=()
  [ -f "fuzz/$name.dict" ] && extra+=(-dict="fuzz/$name.dict")
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
  status=0
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ASAN_OPTIONS=abort_on_error=1 \
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "${extra[@]}" "$corpus" "${seeds[@]}" > "$log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    tail -n 4 "$log"
    continue
  fi
  failed=1
  echo "!! $name failed (exit $status); the end of its report:"
  grep -v -E '^#[0-9]+[[:space:]]+(NEW|REDUCE|pulse)' "$log" | tail -n 60
  for input in "$artifacts"/*; do
    [ -f "$input" ] || continue
    echo "!! failing input $input (base64):"
    head -c 4096 "$input" | base64 -w 100
  done
done
exit "$failed"
