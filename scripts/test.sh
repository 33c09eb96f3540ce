#!/usr/bin/env bash
# The whole test suite: installs what it needs, builds every flavour and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)
passed=0 failed=0
# What frconv or the tests leave in the temporary folder is a fault: frconv makes no scratch
# folder, and every test removes its own. This marks when the suite began.
temporary=${TMPDIR:-/tmp}
began=$(mktemp "$temporary/fr-suite-began.XXXXXX")
trap 'rm -f "$began"' EXIT
step() {  # step NAME COMMAND...: runs one part of the suite and counts how it ended
  local name=$1
  shift
  if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); echo "== $name FAILED"; fi
}
build() {  # build PRESET: configures and builds one flavour
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j "$jobs"
}
for preset in native sanitize cross; do
  echo "== $preset: configure and build"
  # A flavour that does not build fails as a suite, and the others still run.
  if build "$preset"; then
    echo "== $preset: test"
    step "$preset tests" ctest --preset "$preset"
  else
    failed=$((failed + 1))
    echo "== $preset configure or build FAILED"
  fi
done
echo "== web: configure and build"
if build web; then
  echo "== web: the page in headless chromium, against the native frconv"
  step "web tests" node web/test/page.test.mjs
else
  failed=$((failed + 1))
  echo "== web configure or build FAILED"
fi
# The archive and the package as a user gets them, frconv.exe against frconv under Wine.
echo "== release: build the Windows archive and the Debian package, check what they hold"
step "release" bash -c 'bash scripts/release.sh && bash tests/release/check-release.sh'
echo "== fuzz: every target for a bounded time"
step "fuzzing" bash scripts/fuzz.sh
echo "== the temporary folder: nothing of frconv's left in $temporary"
left_in_temporary() {
  local left
  left=$(find "$temporary" -maxdepth 1 -name 'frconv-*' -newer "$began" 2>/dev/null)
  [ -z "$left" ] || { echo "left behind:"; echo "$left" | head; return 1; }
}
step "temporary folder" left_in_temporary
echo "suites: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
