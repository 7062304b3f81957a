#!/usr/bin/env bash
# Runs every test: the formatting check, native suites (release, the core and
# library suites again with the portable paths only, then under the
# address/undefined and thread sanitizers), bounded fuzz runs, and the page's
# type checks, unit and browser tests.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

bash scripts/install-deps.sh
bash scripts/web-deps.sh

started=$(date +%s)
step() { printf '\n==== %s (at %ss) ====\n' "$*" "$(( $(date +%s) - started ))"; }

step "formatting"
bash scripts/format.sh --check

step "release build and tests"
cmake --preset release
cmake --build --preset release
ctest --preset release

step "portable paths: core and library suites built without AVX2 code"
# The code machines without AVX2 run (table-driven base64, the FFT's default
# clones), which the release build above never takes on a machine with AVX2.
cmake --preset portable
cmake --build --preset portable
ctest --preset portable

step "address and undefined-behaviour sanitizers"
cmake --preset asan
cmake --build --preset asan
ctest --preset asan --label-exclude nosan

step "thread sanitizer"
cmake --preset tsan
# Only the suites that exercise several threads run here.
cmake --build --preset tsan --target core_stress_tests plugin_thread_tests
ctest --preset tsan --label-regex tsan --no-tests=ignore

step "fuzzing (bounded)"
cmake --preset fuzz
cmake --build --preset fuzz
bash scripts/fuzz.sh "${FUZZ_SECONDS:-20}"

if [ -f web/index.html ] || [ -d web/test ]; then
  step "page tests"
  cd "$root/web"
  if [ -f index.html ]; then npm run build; fi
  npx svelte-check --tsconfig ./tsconfig.json
  npx tsc --noEmit -p tsconfig.json
  npx vitest run
  if [ -d e2e ]; then
    # Browser tests: Debian's chromium through playwright-core, page served from dist.
    node --test e2e/
  fi
  cd "$root"
fi

step "all tests passed"
