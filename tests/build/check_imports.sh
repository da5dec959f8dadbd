#!/usr/bin/env bash
# Fails when a Windows executable imports any DLL!function that the allowlist
# does not hold, naming each one.
# Usage: check_imports.sh OBJDUMP EXE ALLOWLIST
set -euo pipefail
objdump=$1 exe=$2 allowlist=$3

# Import lines of `objdump -p` read "<tab>vma<tab> hint  Name" under a
# "DLL Name: X.dll" line; DLL names compare without case.
imports=$("$objdump" -p "$exe" | awk '
  /^The Import Tables/ { in_imports = 1; next }
  in_imports && /^[A-Za-z]/ { in_imports = 0 }
  in_imports && /DLL Name:/ { dll = tolower($3); next }
  in_imports && dll != "" && /^\t[0-9a-f]+\t/ { print dll "!" $NF }
' | sort -u)
if [ -z "$imports" ]; then
  echo "no imports found in $exe: objdump output not understood" >&2
  exit 2
fi

allowed=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$allowlist" | awk -F'!' 'NF == 2 { print tolower($1) "!" $2 }' | sort -u)
unknown=$(comm -23 <(printf '%s\n' "$imports") <(printf '%s\n' "$allowed"))
if [ -n "$unknown" ]; then
  echo "imports outside $(basename "$allowlist"):"
  printf '  %s\n' $unknown
  exit 1
fi
echo "$(printf '%s\n' "$imports" | wc -l) imports, all in $(basename "$allowlist")"
