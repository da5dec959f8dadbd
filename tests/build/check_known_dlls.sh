#!/usr/bin/env bash
# Fails when a Windows executable imports a DLL outside the list of DLLs the
# system always loads from its own folder (KnownDLLs), naming each one: the
# loader would take such a DLL from the executable's folder first, before
# the program's first instruction.
# Usage: check_known_dlls.sh OBJDUMP EXE LIST
set -euo pipefail
objdump=$1 exe=$2 list=$3

imported=$("$objdump" -p "$exe" | awk '/DLL Name:/ { print tolower($3) }' | sort -u)
if [ -z "$imported" ]; then
  echo "no imports found in $exe: objdump output not understood" >&2
  exit 2
fi
known=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | awk 'NF { print tolower($0) }' | sort -u)
unknown=$(comm -23 <(printf '%s\n' "$imported") <(printf '%s\n' "$known"))
if [ -n "$unknown" ]; then
  echo "imports of DLLs that are not KnownDLLs (load them by system path at run time):"
  printf '  %s\n' $unknown
  exit 1
fi
echo "imports only KnownDLLs: $(printf '%s ' $imported)"
