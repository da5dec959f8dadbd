#!/usr/bin/env bash
# Every command in scripts/ answers --help and -h on stdout with exit 0, before
# it installs, builds or asks git anything: the usage text, nothing else.
set -uo pipefail
root=$1
status=0
for script in "$root"/scripts/*; do
  [ -x "$script" ] && [ "${script##*.}" != py ] || continue
  name=${script##*/}
  for flag in --help -h; do
    out=$(cd /tmp && env -u OMBRIX_JOBS PATH=/usr/bin:/bin "$script" "$flag" 2>/tmp/help-stderr.$$)
    code=$?
    if [ $code -ne 0 ] || [ -z "$out" ] || [ -s /tmp/help-stderr.$$ ]; then
      echo "scripts/$name $flag: exit $code, $(printf %s "$out" | wc -l) lines on stdout, stderr: $(head -c 200 /tmp/help-stderr.$$)"
      status=1
    fi
  done
done
rm -f /tmp/help-stderr.$$
exit $status
