#!/usr/bin/env bash
# Runs every built fuzz target for a bounded time each, seeded from fuzz/corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shopt -s nullglob
found=0
for bin in build/fuzz/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  found=1
  name=$(basename "$bin")
  work=$(mktemp -d)
  seeds=fuzz/corpus/${name#fuzz_}
  args=("$work")
  [ -d "$seeds" ] && args+=("$seeds")
  echo "fuzzing $name for ${seconds}s"
  "$bin" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 -timeout=10 -print_final_stats=0 "${args[@]}" 2>&1 | tail -3
  rm -rf "$work"
done
[ $found -eq 1 ] || echo "no fuzz targets built"
