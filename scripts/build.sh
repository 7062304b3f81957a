#!/usr/bin/env bash
# The main job: installs what is missing, builds everything in release mode,
# installs lumentide.clap into ~/.clap and serves the stand-alone page.
# Pass --no-serve to stop after installing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/web-deps.sh

cmake --preset release
cmake --build --preset release

if [ -f web/index.html ]; then
  (cd web && npm run build)
fi

if [ -f build/release/plugin/lumentide.clap ]; then
  mkdir -p "$HOME/.clap"
  cp build/release/plugin/lumentide.clap "$HOME/.clap/lumentide.clap"
  echo "Installed $HOME/.clap/lumentide.clap"
fi

if [ "${1:-}" != "--no-serve" ] && [ -d web/dist ]; then
  echo "Serving the stand-alone page on http://127.0.0.1:4173/"
  cd web && exec npx vite preview --host 127.0.0.1 --port 4173 --strictPort
fi
