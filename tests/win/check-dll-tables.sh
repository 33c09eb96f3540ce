#!/usr/bin/env bash
# The plug-ins export exactly the host's entry points, import only Windows' own DLLs, and only
# functions that Windows XP already has; they carry no thread run-time and no debug sections.
# Each PROGRAM after them (frconv.exe) is held to the same imports: Windows' own DLLs, nothing
# that Windows XP lacks, no thread run-time.
# Usage: check-dll-tables.sh OBJDUMP CC FRSAVE FRLOAD [PROGRAM...] (CC: the mingw-w64 C compiler)
set -euo pipefail
objdump=$1 cc=$2 frsave=$3 frload=$4
shift 4
programs=("$@")
status=0
size_limit=$((128 * 1024))

exports() { "$objdump" -p "$1" | awk '/^\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&/^[ \t]*\[/{print $NF} t&&/^$/{t=0}' | sort | tr '\n' ' '; }
imports() { "$objdump" -p "$1" | awk '/DLL Name:/{print toupper($3)}' | sort -u | tr '\n' ' '; }
# Every imported function, one "DLL name" a line.
imported_names() {
  "$objdump" -p "$1" | awk '/DLL Name:/{dll=toupper($3); next}
    dll && /^\t[0-9a-f]+\t +[0-9]+ +[A-Za-z_]/{print dll, $NF}
    /^$/{blank++} /^The Export Tables/{dll=""}'
}

check() {
  local what=$1 got=$2 want=$3
  if [ "$got" = "$want" ]; then echo "ok: $what: $got"; else echo "FAIL: $what: got '$got', want '$want'"; status=1; fi
}
fail() { echo "FAIL: $*"; status=1; }

check "frsave exports" "$(exports "$frsave")" "_DPEncode _DPGetInfo "
check "frload exports" "$(exports "$frload")" "_DPDecode _DPGetInfo "
allowed='^(KERNEL32\.DLL|USER32\.DLL|MSVCRT\.DLL|WSOCK32\.DLL|WS2_32\.DLL)$'
for dll in "$frsave" "$frload" "${programs[@]}"; do
  name=$(basename "$dll")
  for lib in $(imports "$dll"); do
    if [[ ! "$lib" =~ $allowed ]]; then fail "$name imports $lib"; fi
  done
  echo "ok: $name imports $(imports "$dll")"

  if [ "$dll" = "$frsave" ] || [ "$dll" = "$frload" ]; then
    bytes=$(stat -c %s "$dll")
    if [ "$bytes" -gt "$size_limit" ]; then fail "$name is $bytes bytes, more than $size_limit"; else echo "ok: $name is $bytes bytes"; fi
  fi
  if "$objdump" -h "$dll" | grep -q '\.debug_'; then fail "$name keeps debug sections"; fi

  # A thread run-time shows by the threads it starts and by its assertion texts.
  threads=$(imported_names "$dll" | awk '$2 ~ /^(CreateThread|_beginthread|_beginthreadex|ResumeThread|SuspendThread|SetThreadPriority)$/{print $2}' | tr '\n' ' ')
  [ -z "$threads" ] || fail "$name imports thread functions: $threads"
  if grep -qa 'winpthread' "$dll"; then fail "$name carries winpthread"; fi
done

# Windows XP SP3 has every imported function exactly when the mingw-w64 headers declare it for
# _WIN32_WINNT 0x0501 (and the msvcrt.dll of XP, version 7.0): one reference per name, compiled.
# mingw's start-up code takes a few names from msvcrt.dll that no header declares, or that the
# headers turn into macros; every msvcrt.dll since Windows NT 4 has them.
startup_names=' __mb_cur_max _amsg_exit _initterm _iob _lock _unlock '
# A console program's start-up takes its arguments, environment and modes the same way.
startup_names+='__getmainargs __wgetmainargs __initenv __winitenv __p__commode __p__fmode '
startup_names+='__set_app_type __setusermatherr '
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
{
  echo '#define _WIN32_WINNT 0x0501'
  echo '#define WINVER 0x0501'
  echo '#define __MSVCRT_VERSION__ 0x0700'
  for header in windows.h winsock.h stdio.h stdlib.h string.h wchar.h locale.h errno.h \
    process.h malloc.h setjmp.h io.h fcntl.h sys/types.h sys/stat.h signal.h time.h; do
    echo "#include <$header>"
  done
  echo 'void *fr_xp_references[] = {'
  for dll in "$frsave" "$frload" "${programs[@]}"; do imported_names "$dll"; done | sort -u | while read -r lib fn; do
    if [ "$lib" = MSVCRT.DLL ] && [[ "$startup_names" == *" $fn "* ]]; then continue; fi
    printf '  (void *)&%s,  /* %s */\n' "$fn" "$lib"
  done
  echo '};'
} >"$scratch/xp_references.c"
count=$(grep -c '(void \*)&' "$scratch/xp_references.c" || true)
if [ "$count" -lt 10 ]; then
  fail "found only $count imported functions: the import table was not read"
elif LC_ALL=C "$cc" -fsyntax-only -Werror=implicit-function-declaration "$scratch/xp_references.c" 2>"$scratch/errors"; then
  echo "ok: all $count imported functions exist on Windows XP"
else
  grep -o "'[A-Za-z_0-9]*' undeclared" "$scratch/errors" | sort -u | sed 's/^/FAIL: not on Windows XP: /'
  grep -q undeclared "$scratch/errors" || cat "$scratch/errors"
  status=1
fi
exit $status
