#!/usr/bin/env bash
# Runs a command that listens on the mascot's port 11000 (or talks to whatever does) while it
# holds the machine-wide lock of that port, so that no two such commands, of any build, run at
# once. The one place that names the lock.
#
#   bash scripts/with-port-lock.sh [-w SECONDS] COMMAND...    (-w: give up after SECONDS)
set -euo pipefail
wait=()
if [ "${1:-}" = -w ]; then
  wait=(-w "$2")
  shift 2
fi
exec flock -o "${wait[@]}" /tmp/fr-sstp-port-11000.lock "$@"
