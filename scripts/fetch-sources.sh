#!/usr/bin/env bash
# Unpacks the Debian sources of libspng and zlib into build/sources/, for the builds that cannot
# use the system's libraries (Emscripten, mingw-w64). Safe to run again: it fetches nothing that
# is already unpacked. The sources are never part of the tracked tree.
set -euo pipefail
cd "$(dirname "$0")/.."
cache=build/sources
mkdir -p "$cache"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

unpacked() {  # unpacked NAME: whether a source tree of the package NAME is in the cache
  compgen -G "$cache/$1-[0-9]*/" >/dev/null
}

packages=(libspng zlib)
all_unpacked() {
  for package in "${packages[@]}"; do unpacked "$package" || return 1; done
}

if all_unpacked; then
  echo "fetch-sources: ready"
  exit 0
fi

# apt-get source needs a deb-src entry; add one beside the system's own lists when none exists
# (not with --no-system, which changes nothing outside the checkout).
if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  if [ "${1:-}" = --no-system ]; then
    echo "fetch-sources: apt has no deb-src entry, which apt-get source needs; add one, or run without --no-system" >&2
    exit 1
  fi
  echo "fetch-sources: adding Debian source lists"
  $sudo tee /etc/apt/sources.list.d/frplugins-sources.sources >/dev/null <<'LIST'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
LIST
  $sudo apt-get update -qq
fi

for package in "${packages[@]}"; do
  unpacked "$package" && continue
  echo "fetch-sources: unpacking $package"
  # As root, apt's download sandbox user cannot write into the cache folder: it warns and goes on.
  sandbox=()
  [ "$(id -u)" -ne 0 ] || sandbox=(-o APT::Sandbox::User=root)
  (cd "$cache" && apt-get source -qq "${sandbox[@]}" "$package" >/dev/null)
done
all_unpacked
echo "fetch-sources: ready"
