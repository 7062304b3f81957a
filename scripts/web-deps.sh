#!/usr/bin/env bash
# Installs the page's npm packages exactly as the lockfile pins them.
set -euo pipefail
cd "$(dirname "$0")/../web"
stamp=node_modules/.lumentide-lock
if [ -f "$stamp" ] && cmp -s package-lock.json "$stamp"; then
  exit 0
fi
npm ci --no-audit --no-fund
cp package-lock.json "$stamp"
