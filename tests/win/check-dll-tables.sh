#!/usr/bin/env bash
# The plug-ins export exactly the host's entry points and import only Windows' own DLLs.
set -euo pipefail
objdump=$1 frsave=$2 frload=$3
status=0

exports() { "$objdump" -p "$1" | awk '/^\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&/^[ \t]*\[/{print $NF} t&&/^$/{t=0}' | sort | tr '\n' ' '; }
imports() { "$objdump" -p "$1" | awk '/DLL Name:/{print toupper($3)}' | sort -u | tr '\n' ' '; }

check() {
  local what=$1 got=$2 want=$3
  if [ "$got" = "$want" ]; then echo "ok: $what: $got"; else echo "FAIL: $what: got '$got', want '$want'"; status=1; fi
}

check "frsave exports" "$(exports "$frsave")" "_DPEncode _DPGetInfo "
check "frload exports" "$(exports "$frload")" "_DPDecode _DPGetInfo "
allowed='^(KERNEL32\.DLL|USER32\.DLL|MSVCRT\.DLL|WSOCK32\.DLL|WS2_32\.DLL)$'
for dll in "$frsave" "$frload"; do
  for name in $(imports "$dll"); do
    if [[ ! "$name" =~ $allowed ]]; then echo "FAIL: $(basename "$dll") imports $name"; status=1; fi
  done
  echo "ok: $(basename "$dll") imports $(imports "$dll")"
done
exit $status
