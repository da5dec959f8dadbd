#!/usr/bin/env bash
# End-to-end test of ombrix-tag on a real signed PE32: round trips that keep
# the signature valid, and each refusal, which must leave no file behind.
#   cli_test.sh OMBRIX_TAG WORK_DIR MINGW_CC
set -uo pipefail
tool=$1 work=$2 cc=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

printf 'int main(void){return 0;}\n' > sample.c
"$cc" -s -o unsigned.exe sample.c || exit 1
openssl req -x509 -newkey rsa:2048 -keyout key.pem -out cert.pem -days 3650 -nodes \
  -subj "/CN=ombrix-tag test" -addext "extendedKeyUsage=codeSigning" \
  -addext "keyUsage=digitalSignature" 2>/dev/null || exit 1
osslsigncode sign -certs cert.pem -key key.pem -n "Ombrix Kelvane 2012" -h sha256 \
  -in unsigned.exe -out signed.exe >/dev/null || exit 1

le32() { od -An -t u4 -j "$2" -N 4 "$1" | tr -d ' '; }
nt=$(le32 signed.exe 60)

verify() {  # the signature still holds and the CheckSum is right
  local out
  out=$(osslsigncode verify -CAfile cert.pem "$1" 2>&1) || { fail "$1: verify failed"; echo "$out"; return; }
  grep -qi 'checksum.*mismatch\|Calculated PE checksum' <<<"$out" && fail "$1: checksum warning"
}

# Round trips: stamp, read back, restamp with a longer and a shorter tag.
tag_a='AFFILIATEID=1004711&AFFILIATEIDFLAGS=.8&TB_ID=1'
tag_b='AFFILIATEID=555&AFFILIATEIDFLAGS=.32&TB_ID=2&AFFILIATEID=556'
"$tool" write --tag "$tag_a" signed.exe a.exe || fail "write a"
[ "$("$tool" read a.exe)" = "$tag_a" ] || fail "read a"
verify a.exe
"$tool" write --tag "$tag_b" a.exe b.exe || fail "write b over a"
[ "$("$tool" read b.exe)" = "$tag_b" ] || fail "read b"
verify b.exe
"$tool" write --tag "$tag_a" b.exe a2.exe || fail "write a over b"
cmp -s a.exe a2.exe || fail "restamping does not replace the earlier tag exactly"
cp a.exe inplace.exe && "$tool" write --tag "$tag_b" inplace.exe inplace.exe || fail "in place"
cmp -s b.exe inplace.exe || fail "stamping in place differs"
# The entry length and the directory size both cover the grown entry, and the
# file ends with the table.
size=$(stat -c %s a.exe) table=$(le32 a.exe $((nt + 152))) dir_size=$(le32 a.exe $((nt + 156)))
[ $((table + dir_size)) -eq "$size" ] || fail "table does not end the file"
[ "$(le32 a.exe "$table")" -eq "$dir_size" ] || fail "dwLength differs from the directory size"
[ $((dir_size % 8)) -eq 0 ] || fail "entry not padded to 8"
"$tool" read signed.exe >/dev/null 2>&1 && fail "read finds a tag in an untagged file"

# PE32+: the same file with the 64-bit optional header magic.
cp signed.exe pe32plus.exe
printf '\x0b\x02' | dd of=pe32plus.exe bs=1 seek=$((nt + 24)) conv=notrunc status=none
# A table followed by other data.
cp signed.exe trailing.exe && printf 'overlay!' >> trailing.exe
head -c 200 signed.exe > truncated.exe
printf 'MZ not really' > notpe.exe
long=$(head -c 65536 /dev/zero | tr '\0' 'x')

refuse() {  # name, expected message part, then the tool's arguments
  local name=$1 expected=$2
  shift 2
  rm -f out.exe
  printf 'keep' > kept.exe
  local err
  if err=$("$tool" "$@" 2>&1 >/dev/null); then fail "$name: accepted"; return; fi
  grep -qF -- "$expected" <<<"$err" || fail "$name: message '$err' lacks '$expected'"
  [ -e out.exe ] && fail "$name: wrote out.exe"
  [ "$(cat kept.exe)" = keep ] || fail "$name: touched an existing file"
  ls -A | grep -q '\.tmp' && fail "$name: left a temporary file"
}
refuse unsigned "not signed" write --tag "$tag_a" unsigned.exe out.exe
refuse pe32plus "PE32+" write --tag "$tag_a" pe32plus.exe out.exe
refuse too-long "longer than 65535" write --tag "$long" signed.exe out.exe
refuse default-id "Bad AID-Config" write --tag 'AFFILIATEID=1&AFFILIATEIDFLAGS=.8' signed.exe out.exe
refuse unknown-key "bad aid_config: affiliateid=77 AFFILIATEIDFLAGS=#8" \
  write --tag 'affiliateid=77&AFFILIATEIDFLAGS=.8' signed.exe out.exe
refuse injection "Bad AID-Config" \
  write --tag 'AFFILIATEID=7&AFFILIATEIDFLAGS=.8&INSTALLDIR="C:\x"' signed.exe out.exe
refuse trailing "not the last" write --tag "$tag_a" trailing.exe out.exe
refuse truncated "cut short" write --tag "$tag_a" truncated.exe out.exe
refuse not-pe "not a PE file" write --tag "$tag_a" notpe.exe out.exe
refuse missing "missing.exe: cannot open: No such file or directory" write --tag "$tag_a" missing.exe out.exe
refuse over-existing "Bad AID-Config" write --tag 'TB_ID=1' signed.exe kept.exe
refuse usage "usage" write "$tag_a" signed.exe out.exe

[ "$failures" -eq 0 ] && echo "all ombrix-tag checks passed"
exit $((failures != 0))
