#!/usr/bin/env bash
# Fails unless a Windows executable's header asks for Windows 5.0 (2000) as
# both operating-system and subsystem version, and for the GUI subsystem.
# Usage: check_pe_versions.sh OBJDUMP EXE
set -euo pipefail
objdump=$1 exe=$2

header=$("$objdump" -p "$exe")
status=0
expect() {
  local field=$1 value=$2
  local actual
  actual=$(awk -v f="$field" '$1 == f { print $2; exit }' <<<"$header")
  if [ "$actual" != "$value" ]; then
    echo "$field is '${actual}', expected '$value'"
    status=1
  fi
}
expect MajorOSystemVersion 5
expect MinorOSystemVersion 0
expect MajorSubsystemVersion 5
expect MinorSubsystemVersion 0
expect Subsystem 00000002
exit $status
