#!/usr/bin/env bash
# Formats the tree: clang-format for the native code (.clang-format), Prettier
# for the page (web/.prettierrc.json). With --check it changes nothing and fails
# when a file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
[ "${1:-}" = "--check" ] && check=true

# Files that keep the layout of whoever wrote them: the generators' output (their
# tests compare it with a fresh run) and the CLAP declarations written as the ABI
# gives them. The page's generated files are listed in web/.prettierignore.
keep=(
  core/include/lumentide/param_count.hpp
  core/src/param_table.hpp
  core/src/unicode_classes.cpp
  libs/lumensynth/include/lumensynth/settings_model.hpp
  plugin/include/lumentide_plugin/clap_abi.h
)

mapfile -t native < <(git ls-files '*.cpp' '*.hpp' '*.h' ':!web/**' | grep -v -x -F "$(printf '%s\n' "${keep[@]}")")

if $check; then
  clang-format --dry-run --Werror "${native[@]}"
  (cd web && npx prettier --check --log-level warn .)
else
  clang-format -i "${native[@]}"
  (cd web && npx prettier --write --log-level warn .)
fi
