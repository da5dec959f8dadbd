#!/usr/bin/env bash
# End-to-end test of ombrix-tag on real signed PE32 files: round trips that
# keep the signature valid (up to a few hundred MiB, through the streaming
# path), batches, `read` on each kind of file, and each refusal or file
# error, which must leave no file behind.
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

as_user=()  # a command the tool runs under, for the no-rights checks
refuse() {  # name, expected message part, then the tool's arguments
  local name=$1 expected=$2
  shift 2
  rm -f out.exe
  printf 'keep' > kept.exe
  local err
  if err=$("${as_user[@]}" "$tool" "$@" 2>&1 >/dev/null); then fail "$name: accepted"; return; fi
  grep -qF -- "$expected" <<<"$err" || fail "$name: message '$err' lacks '$expected'"
  [ -e out.exe ] && fail "$name: wrote out.exe"
  [ "$(cat kept.exe)" = keep ] || fail "$name: touched an existing file"
  ls -A . locked 2>/dev/null | grep -q '\.tmp' && fail "$name: left a temporary file"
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


# --- Large stubs: the unsigned program grown by a section of random bytes,
# then signed. The copy's bytes outside the patched fields and the tail hash
# as the input's, each file streamed through the hash once.
grow() {  # grow IN OUT BYTES
  python3 - "$@" <<'PY'
import os, struct, sys
src, dst, size = sys.argv[1], sys.argv[2], int(sys.argv[3])
data = bytearray(open(src, "rb").read())
nt = struct.unpack_from("<I", data, 0x3C)[0]
count, = struct.unpack_from("<H", data, nt + 6)
opt_size, = struct.unpack_from("<H", data, nt + 20)
opt = nt + 24
sect_align, file_align = struct.unpack_from("<II", data, opt + 32)
table = opt + opt_size
up = lambda v, a: (v + a - 1) // a * a
end_va = max(struct.unpack_from("<I", data, table + 40 * i + 12)[0] +
             struct.unpack_from("<I", data, table + 40 * i + 8)[0] for i in range(count))
va, raw = up(end_va, sect_align), up(len(data), file_align)
data += b"\0" * (raw - len(data))
struct.pack_into("<8sIIIIIIHHI", data, table + 40 * count, b".bulk", size, va, size, raw,
                 0, 0, 0, 0, 0x40000040)
struct.pack_into("<H", data, nt + 6, count + 1)
struct.pack_into("<I", data, opt + 56, up(va + size, sect_align))
with open(dst, "wb") as out:
    out.write(data)
    left = size
    while left:
        out.write(os.urandom(min(left, 1 << 24)))
        left -= min(left, 1 << 24)
PY
}
kept_hash() {  # the hash of FILE's first KEPT bytes, CheckSum, size and dwLength as zeros
  python3 - "$@" <<'PY'
import hashlib, struct, sys
path, kept = sys.argv[1], int(sys.argv[2])
with open(path, "rb") as f:
    head = bytearray(f.read(4096))
    nt = struct.unpack_from("<I", head, 0x3C)[0]
    table = struct.unpack_from("<I", head, nt + 0x98)[0]
    fields = [nt + 0x58, nt + 0x9C, table]
    f.seek(0)
    digest, at = hashlib.sha256(), 0
    while at < kept:
        chunk = bytearray(f.read(min(1 << 22, kept - at)))
        for field in fields:
            for i in range(max(field, at), min(field + 4, at + len(chunk))):
                chunk[i - at] = 0
        digest.update(chunk)
        at += len(chunk)
print(digest.hexdigest())
PY
}
for size in $((1 << 20)) $((256 << 20)); do
  grow unsigned.exe "big-unsigned.exe" "$size"
  osslsigncode sign -certs cert.pem -key key.pem -h sha256 -in big-unsigned.exe -out big.exe \
    >/dev/null || { fail "sign $size"; continue; }
  rm -f big-unsigned.exe
  "$tool" write --tag "$tag_b" big.exe big-a.exe || fail "write $size"
  "$tool" write --tag "$tag_a" big-a.exe big-b.exe || fail "restamp $size"
  [ "$("$tool" read big-b.exe)" = "$tag_a" ] || fail "read $size"
  verify big-a.exe
  verify big-b.exe
  bnt=$(le32 big.exe 60) btable=$(le32 big.exe $((bnt + 152)))
  kept=$((btable + 12 + $(od -An -t u1 -j $((btable + 10)) -N 2 big.exe | awk '{print $1 * 256 + $2}')))
  [ "$(kept_hash big.exe "$kept")" = "$(kept_hash big-b.exe "$kept")" ] ||
    fail "$size: bytes outside the patched fields changed"
  rm -f big.exe big-a.exe big-b.exe
done

# --- Batches: comments, blank lines, CRLF, blanks in a tag, a last line
# without its newline; each copy reads back with its own tag and verifies.
mkdir copies
printf '# May\r\none.exe\t%s\r\n\r\nTwo two.exe\t%s\n\nthree.exe\tAFFILIATEID=3&AFFILIATEIDFLAGS=.8 TB_ID=3' \
  "$tag_a" "$tag_b" > list.txt
"$tool" write --batch list.txt --out-dir copies signed.exe > batch.out || fail "batch"
[ "$(wc -l < batch.out)" -eq 3 ] || fail "batch reports $(cat batch.out)"
[ "$("$tool" read copies/one.exe)" = "$tag_a" ] || fail "batch one"
[ "$("$tool" read 'copies/Two two.exe')" = "$tag_b" ] || fail "batch two"
[ "$("$tool" read copies/three.exe)" = "AFFILIATEID=3&AFFILIATEIDFLAGS=.8 TB_ID=3" ] || fail "batch three"
verify copies/three.exe
cp copies/one.exe one.before
printf 'one.exe\t%s\n' "$tag_b" > again.txt
"$tool" write --batch again.txt --out-dir copies signed.exe 2>err.txt >/dev/null && fail "batch overwrote"
grep -qF "again.txt:1: copies/one.exe exists; --force replaces it" err.txt || fail "exists: $(cat err.txt)"
cmp -s one.before copies/one.exe || fail "refused batch changed a copy"
"$tool" write --batch again.txt --out-dir copies --force signed.exe >/dev/null || fail "--force"
[ "$("$tool" read copies/one.exe)" = "$tag_b" ] || fail "--force did not replace"

# Every kind of bad line refuses the whole batch, naming the line, before
# the good first line is written.
batch_refuses() {  # line, expected message part
  rm -rf empty && mkdir empty
  printf 'good.exe\t%s\n%s\n' "$tag_a" "$1" > bad.txt
  local err
  if err=$("$tool" write --batch bad.txt --out-dir empty signed.exe 2>&1 >/dev/null); then
    fail "batch line '$1' accepted"
  fi
  grep -qF -- "bad.txt:2: " <<<"$err" && grep -qF -- "$2" <<<"$err" ||
    fail "batch line '$1': '$err' lacks line 2 or '$2'"
  [ -z "$(ls -A empty)" ] && return
  fail "batch line '$1' wrote $(ls -A empty)"
}
batch_refuses "sub/x.exe	$tag_a" "path separator"
batch_refuses "sub\\x.exe	$tag_a" "path separator"
batch_refuses "..	$tag_a" 'the file name is ".."'
batch_refuses "Lpt3.exe	$tag_a" "reserved Windows device name"
batch_refuses "aux	$tag_a" "reserved Windows device name"
batch_refuses "GOOD.EXE	$tag_a" "repeats line 1"
batch_refuses "$(printf 'x%.0s' {1..256})	$tag_a" "longer than 255 bytes"
batch_refuses "COM0.exe	$tag_a" "reserved Windows device name"
batch_refuses "conin\$	$tag_a" "reserved Windows device name"
batch_refuses "CONOUT\$	$tag_a" "reserved Windows device name"
batch_refuses "COM¹.exe	$tag_a" "reserved Windows device name"
batch_refuses "a|b.exe	$tag_a" "character Windows forbids"
batch_refuses "b.exe 	$tag_a" "ends in a dot or blank"
batch_refuses "x.exe	AFFILIATEID=1&AFFILIATEIDFLAGS=.8" "the stub would reject this tag at start: Bad AID-Config"
batch_refuses "x.exe $tag_a" "no TAB"
# Names up to the longest a file system takes are written, beside a
# duplicate that differs only in the case of a letter beyond ASCII.
rm -rf empty && mkdir empty
printf '%s\t%s\nÉ.exe\t%s\n' "$(printf 'x%.0s' {1..255})" "$tag_a" "$tag_a" > long.txt
"$tool" write --batch long.txt --out-dir empty signed.exe >/dev/null || fail "255-byte name"
printf 'é.exe\t%s\n' "$tag_a" >> long.txt
rm -rf empty && mkdir empty
"$tool" write --batch long.txt --out-dir empty signed.exe 2>err.txt >/dev/null && fail "É/é accepted"
grep -qF "long.txt:3: the file name repeats line 2's" err.txt || fail "É/é: $(cat err.txt)"
[ -z "$(ls -A empty)" ] || fail "É/é batch wrote $(ls -A empty)"
# A folder at a copy's name refuses the batch before the first copy, even
# with --force; so does a name the system cannot look at.
rm -rf empty && mkdir -p empty/b.exe
printf 'a.exe\t%s\nb.exe\t%s\n' "$tag_a" "$tag_a" > two.txt
"$tool" write --batch two.txt --out-dir empty --force signed.exe 2>err.txt >/dev/null &&
  fail "folder at a name accepted"
grep -qF "two.txt:2: empty/b.exe: not a regular file; not replaced" err.txt || fail "folder: $(cat err.txt)"
[ "$(ls -A empty)" = b.exe ] || fail "folder at a name: wrote $(ls -A empty)"
"$tool" write --batch list.txt --out-dir missing-dir signed.exe 2>err.txt && fail "missing out-dir"
grep -qF "missing-dir: No such file or directory" err.txt || fail "missing out-dir: $(cat err.txt)"

# --- read: each kind of file has its exit code and message; the text is
# what the stub takes, up to a zero byte, escaped where not printable.
stamp_raw() {  # stamp_raw IN OUT TEXT-AS-PYTHON-BYTES [CUT]: a tag without the tool's checks
  python3 - "$@" <<'PY'
import struct, sys
src, dst, text = sys.argv[1], sys.argv[2], eval(sys.argv[3])
cut = int(sys.argv[4]) if len(sys.argv) > 4 else 0
data = bytearray(open(src, "rb").read())
nt = struct.unpack_from("<I", data, 0x3C)[0]
table = struct.unpack_from("<I", data, nt + 0x98)[0]
tag_at = (struct.unpack_from(">H", data, table + 10)[0] + 19) & ~7
entry = data[table:table + tag_at] + b"Gact" + struct.pack(">H", len(text)) + text
entry = entry[:len(entry) - cut]
struct.pack_into("<I", entry, 0, len(entry))
data = data[:table] + entry
struct.pack_into("<I", data, nt + 0x9C, len(entry))
open(dst, "wb").write(data)
PY
}
stamp_raw signed.exe past-end.exe "b'AFFILIATEID=7&AFFILIATEIDFLAGS=.8' + b'\\0' * 20" 20
stamp_raw signed.exe zero.exe "b'AFFILIATEID=7&AFFILIATEIDFLAGS=.8\\0\\x1b[2J'"
stamp_raw signed.exe escape.exe "b'AFFILIATEID=7\\x1b[2J&AFFILIATEIDFLAGS=.8\\xff'"
stamp_raw signed.exe rejected.exe "b'AFFILIATEID=7'"
reads() {  # file, exit code, stdout, stderr part
  local out err code
  out=$("$tool" read "$1" 2>err.txt); code=$?
  err=$(cat err.txt)
  [ "$code" -eq "$2" ] || fail "read $1: exit $code, not $2 ($err)"
  [ "$out" = "$3" ] || fail "read $1: printed '$out', not '$3'"
  grep -qF -- "$4" <<<"$err" || fail "read $1: '$err' lacks '$4'"
}
reads a.exe 0 "$tag_a" ""
reads past-end.exe 0 "AFFILIATEID=7&AFFILIATEIDFLAGS=.8" "19 bytes after a zero byte"
# The same kind of earlier tag in an entry of whole 8-byte units is replaced.
stamp_raw signed.exe past-end-8.exe "b'AFFILIATEID=17&AFFILIATEIDFLAGS=.8' + b'\\0' * 20" 20
"$tool" write --tag "$tag_a" past-end-8.exe restamped.exe ||
  fail "write over an earlier tag running past the end failed"
reads restamped.exe 0 "$tag_a" ""
reads zero.exe 0 "AFFILIATEID=7&AFFILIATEIDFLAGS=.8" "4 bytes after a zero byte"
reads escape.exe 8 'AFFILIATEID=7\x1B[2J&AFFILIATEIDFLAGS=.8\xFF' "Bad AID-Config"
reads rejected.exe 8 "AFFILIATEID=7" "the stub would reject this tag at start: Bad AID-Config"
reads notpe.exe 3 "" "not a PE file"
reads pe32plus.exe 4 "" "PE32+"
reads unsigned.exe 5 "" "not signed"
reads trailing.exe 6 "" "not the last thing in the file"
# Bytes behind a tagged table: write refuses it, the stub reads the tag.
cp a.exe tagged-trailing.exe && printf 'overlay!' >> tagged-trailing.exe
reads tagged-trailing.exe 6 "$tag_a" \
  "write would refuse this file: tagged-trailing.exe: the certificate table is not the last thing"
stamp_raw signed.exe backslash.exe "b'AFFILIATEID=7&AFFILIATEIDFLAGS=.8&TB_ID=\\\\x41'"
reads backslash.exe 0 'AFFILIATEID=7&AFFILIATEIDFLAGS=.8&TB_ID=\\x41' ""
reads signed.exe 7 "" "signed, without an affiliate tag"
reads copies 1 "" "copies: cannot read: Is a directory"
reads missing.exe 1 "" "missing.exe: cannot open: No such file or directory"

# --- File-system errors: one line naming the file and the system's reason.
mkdir outdir.exe
refuse dir-in "copies: cannot read: Is a directory" write --tag "$tag_a" copies out.exe
refuse dir-out "outdir.exe: not a regular file; not replaced" write --tag "$tag_a" signed.exe outdir.exe
# A full disk, as a file size limit: the write fails and nothing is left.
err=$( (ulimit -f 8; "$tool" write --tag "$tag_a" signed.exe out.exe) 2>&1 ) &&
  fail "write past the size limit succeeded"
grep -qF "out.exe: cannot write: File too large" <<<"$err" || fail "size limit: '$err'"
[ -e out.exe ] && fail "size limit left out.exe"
ls -A | grep -q '\.tmp' && fail "size limit left a temporary file"
# No rights: as root, the checks run as nobody, who may read but not write.
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
mkdir locked && chmod 555 locked
printf 'out.exe\t%s\n' "$tag_a" > locked.txt
refuse no-rights "locked/out.exe: cannot create a file beside it: Permission denied" \
  write --tag "$tag_a" signed.exe locked/out.exe
refuse no-rights-batch "locked/out.exe: cannot create a file beside it: Permission denied" \
  write --batch locked.txt --out-dir locked signed.exe
cp signed.exe secret.exe && chmod 000 secret.exe
refuse no-read "secret.exe: cannot open: Permission denied" read secret.exe
as_user=()
[ -z "$(ls -A locked)" ] || fail "no rights: wrote $(ls -A locked)"

# The copy keeps the input's permission bits, also when it replaces it.
cp signed.exe run.exe && chmod 750 run.exe
"$tool" write --tag "$tag_a" run.exe run-copy.exe || fail "mode copy"
"$tool" write --tag "$tag_b" run.exe run.exe || fail "mode in place"
[ "$(stat -c %a run-copy.exe) $(stat -c %a run.exe)" = "750 750" ] ||
  fail "modes: $(stat -c %a run-copy.exe) $(stat -c %a run.exe)"

# A run ended by a signal leaves no temporary file: a long batch of a big
# stub is ended while a copy is being written.
rm -rf killed && mkdir killed
grow unsigned.exe big-unsigned.exe $((64 << 20))
osslsigncode sign -certs cert.pem -key key.pem -h sha256 -in big-unsigned.exe -out big-signed.exe \
  >/dev/null || fail "sign for the killed batch"
for i in $(seq 1 40); do printf 'k%s.exe\t%s\n' "$i" "$tag_a"; done > killed.txt
"$tool" write --batch killed.txt --out-dir killed big-signed.exe >/dev/null 2>&1 &
pid=$!
for _ in $(seq 1 200); do
  ls -A killed | grep -q '\.tmp' && break
  sleep 0.05
done
kill -TERM "$pid"
wait "$pid"; code=$?
[ "$code" -eq 143 ] || fail "killed batch: exit $code, not 143"
ls -A killed | grep -q '\.tmp' && fail "killed batch left $(ls -A killed | grep '\.tmp')"

# --- A stub changed after signing is refused before anything is written,
# and `read` gives it its own verdict; the copy of a good stub verifies.
cp signed.exe changed.exe
printf '\x90' | dd of=changed.exe bs=1 seek=$((nt + 0x100)) conv=notrunc status=none
refuse changed-stub "the signature does not sign this file's bytes" \
  write --tag "$tag_a" changed.exe out.exe
"$tool" write --tag "$tag_a" changed.exe out.exe 2>/dev/null; [ $? -eq 9 ] || fail "changed stub: exit not 9"
"$tool" write --tag "$tag_a" signed.exe good-copy.exe && cp good-copy.exe changed-copy.exe
printf '\x90' | dd of=changed-copy.exe bs=1 seek=$((nt + 0x100)) conv=notrunc status=none
reads changed-copy.exe 9 "$tag_a" "does not sign this file's bytes"

# Each digest the signature may name, and a second, nested signature: the
# copy still verifies.
for hash in sha1 sha384 sha512 nested; do
  if [ "$hash" = nested ]; then
    osslsigncode sign -certs cert.pem -key key.pem -h sha1 -nest -in signed.exe -out "$hash.exe" >/dev/null
  else
    osslsigncode sign -certs cert.pem -key key.pem -h "$hash" -in unsigned.exe -out "$hash.exe" >/dev/null
  fi || { fail "sign $hash"; continue; }
  "$tool" write --tag "$tag_a" "$hash.exe" "$hash-copy.exe" || fail "write $hash"
  reads "$hash-copy.exe" 0 "$tag_a" ""
  verify "$hash-copy.exe"
done

# --- An input changed in place while a batch runs: no copy is reported
# good that does not verify, the copy being written is not kept, and the run
# ends with 11.
rm -rf changing && mkdir changing
cp big-signed.exe changing.exe
for i in $(seq 1 40); do printf 'c%s.exe\tAFFILIATEID=%s&AFFILIATEIDFLAGS=.8\n' "$i" "$((i + 100))"; done > changing.txt
"$tool" write --batch changing.txt --out-dir changing changing.exe > changing.out 2>changing.err &
pid=$!
for _ in $(seq 1 400); do [ -s changing.out ] && break; sleep 0.01; done
printf 'X' | dd of=changing.exe bs=1 seek=$((32 << 20)) conv=notrunc status=none
wait "$pid"; code=$?
[ "$code" -eq 11 ] || fail "changed during a batch: exit $code, not 11 ($(cat changing.err))"
grep -qF "changed while the cop" changing.err || fail "changed during a batch: $(cat changing.err)"
reported=$(wc -l < changing.out)
[ "$reported" -lt 40 ] || fail "changed during a batch: all 40 copies reported"
while read -r copy; do verify "$copy"; done < changing.out
[ "$(ls -A changing | wc -l)" -eq "$reported" ] || fail "changed during a batch: $(ls -A changing) beside $reported reported"

# --- A FIFO as IN, LIST, OUT or read's FILE is refused at once.
mkfifo pipe.exe
fifo() {  # expected message part, then the tool's arguments
  local expected=$1 err
  shift
  err=$(timeout 10 "$tool" "$@" 2>&1 >/dev/null); local code=$?
  [ "$code" -eq 124 ] && { fail "FIFO: $* hangs"; return; }
  [ "$code" -ne 0 ] || fail "FIFO: $* accepted"
  grep -qF -- "$expected" <<<"$err" || fail "FIFO: $*: '$err' lacks '$expected'"
}
fifo "pipe.exe: cannot read: a FIFO, not a regular file" read pipe.exe
fifo "pipe.exe: cannot read: a FIFO, not a regular file" write --tag "$tag_a" pipe.exe out.exe
fifo "pipe.exe: cannot read: a FIFO, not a regular file" write --batch pipe.exe --out-dir copies signed.exe
fifo "pipe.exe: not a regular file; not replaced" write --tag "$tag_a" signed.exe pipe.exe

# --- A dry run names every bad line, warns of a repeated affiliate id,
# writes nothing and ends with 10; a good dry run writes nothing either.
rm -rf dry && mkdir dry && touch dry/taken.exe
printf 'a.exe\t%s\nno tab\nb.exe\tAFFILIATEID=1&AFFILIATEIDFLAGS=.8\nc.exe\t%s\ntaken.exe\tAFFILIATEID=9&AFFILIATEIDFLAGS=.8\nd.exe\tAFFILIATEID=9&PROMO=1\n' \
  "$tag_a" "$tag_a" > dry.txt
"$tool" write --batch dry.txt --out-dir dry --dry-run signed.exe >/dev/null 2>err.txt; code=$?
[ "$code" -eq 10 ] || fail "dry run: exit $code, not 10"
for expected in "dry.txt:2: no TAB" "dry.txt:3: the stub would reject this tag at start: Bad AID-Config (AFFILIATEID may not be 1)" \
    "warning: dry.txt:4: the affiliate id 1004711 repeats line 1's" "dry.txt:5: dry/taken.exe exists" \
    "dry.txt:6: the stub would reject this tag at start: bad aid_config: AFFILIATEID=9 PROMO=1 (unknown key PROMO)"; do
  grep -qF -- "$expected" err.txt || fail "dry run lacks '$expected': $(cat err.txt)"
done
[ "$(ls -A dry)" = taken.exe ] || fail "dry run wrote $(ls -A dry)"
printf 'a.exe\t%s\n' "$tag_a" | "$tool" write --batch - --out-dir dry --dry-run signed.exe >/dev/null ||
  fail "good dry run from standard input"
[ "$(ls -A dry)" = taken.exe ] || fail "good dry run wrote $(ls -A dry)"
# A list of 16 MiB is read, from a file or standard input; one byte more is refused.
line=$(printf 'a.exe\t%s\n#' "$tag_a")
{ printf '%s' "$line"; head -c $((16 * 1024 * 1024 - ${#line} - 1)) /dev/zero | tr '\0' 'x'; echo; } > big.txt
big_list() { "$tool" write --batch "$1" --out-dir dry --dry-run signed.exe <big.txt >/dev/null 2>err.txt; }
for list in big.txt -; do
  big_list "$list" || fail "list of 16 MiB from '$list': $(cat err.txt)"
done
printf 'x' >> big.txt
for list in big.txt -; do
  big_list "$list"; code=$?
  [ "$code" -eq 10 ] && grep -qF "larger than 16 MiB" err.txt ||
    fail "list of 16 MiB and a byte from '$list': exit $code: $(cat err.txt)"
done
rm -f big.txt

# A batch never replaces its own stub, not even with --force.
rm -rf self && mkdir self && cp signed.exe self/stub.exe
printf 'stub.exe\t%s\n' "$tag_a" > self.txt
"$tool" write --batch self.txt --out-dir self --force self/stub.exe >/dev/null 2>err.txt; code=$?
[ "$code" -eq 12 ] || fail "batch over its own stub: exit $code, not 12"
grep -qF "self.txt:1: self/stub.exe is self/stub.exe itself; not replaced" err.txt || fail "own stub: $(cat err.txt)"
cmp -s signed.exe self/stub.exe || fail "batch over its own stub changed it"

# --- Conventions: help on stdout with 0, the version and commit, unknown
# and repeated options named, "--" ending the options, several files read,
# a list from standard input.
for args in "--help" "-h" "write --help" "write -h" "read --help" "read -h"; do
  # shellcheck disable=SC2086
  out=$("$tool" $args 2>/dev/null) || fail "$args: not 0"
  grep -q "usage: ombrix-tag" <<<"$out" || fail "$args: no usage on stdout"
done
"$tool" --version | grep -qE '^ombrix-tag [0-9.]+ \(commit [0-9a-f]+\)$' || fail "--version: $("$tool" --version)"
usage() {  # expected message part, then the tool's arguments: exit 2
  local expected=$1 err
  shift
  err=$("$tool" "$@" 2>&1 >/dev/null); local code=$?
  [ "$code" -eq 2 ] || fail "usage $*: exit $code, not 2"
  grep -qF -- "$expected" <<<"$err" || fail "usage $*: '$err' lacks '$expected'"
}
usage "unknown option --tags" write --tags "$tag_a" signed.exe out.exe
usage "--tag given more than once" write --tag "$tag_a" --tag "$tag_b" signed.exe out.exe
usage "--force given more than once" write --force --force --batch dry.txt --out-dir dry signed.exe
usage "unknown option --all" read --all a.exe
usage "read takes one or more files" read
usage "unknown command stamp" stamp a.exe
cp signed.exe ./--odd.exe
"$tool" write --tag="$tag_a" -- --odd.exe odd-copy.exe || fail "-- does not end the options"
out=$("$tool" read a.exe b.exe 2>/dev/null) || fail "read of two files"
[ "$out" = "a.exe: $tag_a"$'\n'"b.exe: $tag_b" ] || fail "read of two files printed '$out'"
"$tool" read a.exe signed.exe b.exe >/dev/null 2>&1; [ $? -eq 7 ] || fail "read of three: not the untagged file's 7"
"$tool" read a.exe notpe.exe signed.exe >/dev/null 2>&1; [ $? -eq 3 ] || fail "read of three: not the first failing file's 3"
rm -rf stdin-copies && mkdir stdin-copies
printf 's.exe\t%s\n' "$tag_a" | "$tool" write --batch - --out-dir stdin-copies signed.exe >/dev/null ||
  fail "list from standard input"
[ "$("$tool" read stdin-copies/s.exe)" = "$tag_a" ] || fail "list from standard input: no copy"
"$tool" write signed.exe last.exe --tag "$tag_a" || fail "--tag's value as the last argument"
[ "$("$tool" read last.exe)" = "$tag_a" ] || fail "--tag's value as the last argument: no tag"

# A list of 16 MiB is read, one byte more is refused, from a file and from
# standard input alike.
printf 'big.exe\t%s\n#' "$tag_a" > list16.txt
head -c $(((16 << 20) - $(stat -c %s list16.txt))) /dev/zero | tr '\0' x >> list16.txt
cp list16.txt list17.txt && printf x >> list17.txt
rm -rf big && mkdir big
"$tool" write --dry-run --batch list16.txt --out-dir big signed.exe >/dev/null || fail "list of 16 MiB"
"$tool" write --dry-run --batch - --out-dir big signed.exe <list16.txt >/dev/null ||
  fail "16 MiB from standard input"
for list in list17.txt -; do
  "$tool" write --dry-run --batch "$list" --out-dir big signed.exe <list17.txt >/dev/null 2>err.txt
  code=$? name=$list && [ "$list" = - ] && name="standard input"
  [ "$code" -eq 10 ] || fail "$name over 16 MiB: exit $code, not 10"
  grep -qF "$name: larger than 16 MiB; split the batch" err.txt || fail "$name over 16 MiB: $(cat err.txt)"
done

[ "$failures" -eq 0 ] && echo "all ombrix-tag checks passed"
exit $((failures != 0))
