#!/usr/bin/env bash
# The stub is built without exceptions; a library member that needs them
# (libstdc++'s prebuilt std::wstring is one) links the C++ exception and
# unwinding runtime in, some 80 KB of every download. The link map names
# every archive member the linker took.
set -euo pipefail
map=$1
found=$(grep -oE '(libgcc_eh\.a\([^)]*\)|libstdc\+\+\.a\(eh_[^)]*\))' "$map" | sort -u || true)
if [ -n "$found" ]; then
  echo "the stub links the exception runtime:"
  echo "$found"
  exit 1
fi
