#!/usr/bin/env bash
# The whole test suite: installs what it needs, builds every flavour and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
status=0
for preset in native sanitize cross; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: test"
  ctest --preset "$preset" || status=1
done
echo "== fuzz: every target for a bounded time"
bash scripts/fuzz.sh || status=1
exit $status
