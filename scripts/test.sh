#!/usr/bin/env bash
# The whole test suite: installs what it needs, builds every flavour and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
passed=0 failed=0
step() {  # step NAME COMMAND...: runs one part of the suite and counts how it ended
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "== $name FAILED"; fi
}
for preset in native sanitize cross; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: test"
  step "$preset tests" ctest --preset "$preset"
done
echo "== web: configure and build"
cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
echo "== web: the page in headless chromium, against the native frconv"
step "web tests" node web/test/page.test.mjs
# The archive and the package as a user gets them; frconv.exe is not built yet.
echo "== release: build the Windows archive and the Debian package, check what they hold"
step "release" bash -c 'bash scripts/release.sh --without-frconv-exe && bash tests/release/check-release.sh --without-frconv-exe'
echo "== fuzz: every target for a bounded time"
step "fuzzing" bash scripts/fuzz.sh
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
