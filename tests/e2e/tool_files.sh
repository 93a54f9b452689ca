#!/usr/bin/env bash
# rovoza-tool and rovoza-bake against targets and inputs they cannot handle: each failure ends
# with its exit code and the system's reason, and leaves the file it would have written byte for
# byte as it was, with nothing left beside it. Then what works around them: "--" before names
# starting with '-', a FIFO or symbolic link as target, and list on names with control characters.
set -euo pipefail
: "${ROVOZA_BIN:?}" "${ROVOZA_SOURCE:?}"
tool=$ROVOZA_BIN/rovoza-tool
bake=$ROVOZA_BIN/rovoza-bake
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
umask 022
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

printf 'hello\n' > a.txt
mkdir sub emptydir
printf 'other\n' > sub/a.txt
printf 'dash' > ./-x
printf 'kept\n' > keep.txt
head -c 100000 /dev/urandom > big.bin
truncate -s 5G sparse.bin # no blocks on disk; reading it would take 5 GiB of memory
printf 'x' > 'back\slash'
printf 'x' > $'new\nline'
printf 'x' > $'tab\tname'
printf 'x' > $'latin\xe9.txt'
printf 'x' > $'overlong\xc0\xaf'
printf 'x' > $'surrogate\xed\xa0\x80'
mkfifo fifo
printf 'x' > $'csi\xc2\x9b31m'                # U+009B, a C1 control (CSI)
printf 'x' > $'bidi\xe2\x80\xaetxt.exe'         # U+202E, a right-to-left override
truncate -s 70M big-timing.txt # 70 MB, more than the show reads a member (64 MiB)
truncate -s 70M big-scene.bla
for i in 1 2 3 4 5; do truncate -s 60M "part$i"; done
printf 'x' > $'esc\x1b[2J'
# /dev/full is reached through a link, so that a tool that removes its target after a failed
# write removes the link, never the device.
[[ -c /dev/full ]] || { echo "FAIL: /dev/full is missing" >&2; exit 1; }
ln -s /dev/full full
"$tool" pack orig.rar a.txt
"$tool" pack big.rar big.bin
# A member of compression method 0x39, which no RAR version has: its header byte changed and
# the header's CRC made right again.
python3 - orig.rar method39.rar <<'PY'
import sys, zlib
data = bytearray(open(sys.argv[1], 'rb').read())
size = data[25] | data[26] << 8  # the file header starts at 20, after the marker and main header
data[20 + 25] = 0x39
crc = zlib.crc32(bytes(data[22:20 + size])) & 0xFFFF
data[20:22] = bytes([crc & 0xFF, crc >> 8])
open(sys.argv[2], 'wb').write(bytes(data))
PY
touch out err

# What must stay as it was: kind, mode, size, bytes (regular files only) and its folder's names.
snapshot() {
  stat -c '%F %a %s' -- "$1"
  if [[ -f $1 ]]; then sha256sum < "$1"; fi
  if [[ -d $1 ]]; then ls -A -- "$1"; fi
  ls -A -- "$(dirname -- "$1")"
}

# expect CODE TEXT TARGET COMMAND...: with old.rar a fresh copy of orig.rar, COMMAND must exit
# with CODE and say TEXT on standard error, and TARGET must be as it was.
expect() {
  local code=$1 text=$2 target=$3 before rc
  shift 3
  cp orig.rar old.rar
  before=$(snapshot "$target")
  set +e
  timeout 60 "$@" > out 2> err
  rc=$?
  set -e
  [[ $rc -eq $code ]] || fail "$*: exit code $rc, wanted $code ($(head -c 300 err))"
  grep -qF -- "$text" err || fail "$*: message '$(head -c 300 err)' lacks '$text'"
  [[ $(snapshot "$target") == "$before" ]] || fail "$*: $target changed"
}

# Runs a command with a file size limit of 16 KiB: writing past it fails with EFBIG, which stands
# in for a full disk (a small file system cannot be mounted here without privileges).
small_disk=(bash -c 'trap "" XFSZ; ulimit -f 16; exec "$@"' small_disk)
# The same limit with SIGXFSZ as the shell leaves it (its default action ends the process): the
# tools ignore it, so the write fails with EFBIG and they clean up as on any other failure.
size_limit=(bash -c 'ulimit -f 16; exec "$@"' size_limit)
# Runs a command with standard output on /dev/full.
full_stdout=(bash -c 'exec "$@" > /dev/full' full_stdout)

#      code  message                                  target      command
expect 2 "cannot write emptydir: Is a directory"      emptydir    "$tool" pack emptydir a.txt
expect 2 "cannot write old.rar: File too large"       old.rar     "${small_disk[@]}" "$tool" pack old.rar big.bin
expect 2 "would both be stored as a.txt"              old.rar     "$tool" pack old.rar a.txt sub/a.txt
expect 2 "comes back as '/'"                          old.rar     "$tool" pack old.rar 'back\slash'
expect 2 "a control character in the name"            old.rar     "$tool" pack old.rar $'new\nline'
expect 2 "a control character in the name"            old.rar     "$tool" pack old.rar $'tab\tname'
expect 2 "not valid UTF-8"                            old.rar     "$tool" pack old.rar $'latin\xe9.txt'
expect 2 "not valid UTF-8"                            old.rar     "$tool" pack old.rar $'overlong\xc0\xaf'
expect 2 "not valid UTF-8"                            old.rar     "$tool" pack old.rar $'surrogate\xed\xa0\x80'
expect 2 "too large (5368709120 bytes, at most 64 MiB)" old.rar  "$tool" pack old.rar sparse.bin
# The show's limits: a member over 64 MiB, an archive over 256 MiB (five members of 60 MiB).
expect 2 "cannot pack big-timing.txt: too large (73400320 bytes, at most 64 MiB)" old.rar "$tool" pack old.rar big-timing.txt
expect 2 "the archive would be too large (314573012 bytes, at most 256 MiB)" old.rar "$tool" pack old.rar part1 part2 part3 part4 part5
# A refused name is shown escaped, as list shows it: no escape sequence reaches the terminal.
expect 2 'cannot pack esc\x1b[2J: a control character'   old.rar     "$tool" pack old.rar $'esc\x1b[2J'
expect 2 'cannot pack bidi\xe2\x80\xaetxt.exe: a bidirectional' old.rar "$tool" pack old.rar $'bidi\xe2\x80\xaetxt.exe'
expect 2 "cannot read /dev/zero: not a regular file"  old.rar     "$tool" pack old.rar /dev/zero
expect 2 "cannot read fifo: not a regular file"       old.rar     "$tool" pack old.rar fifo
expect 2 "cannot read sub: Is a directory"            old.rar     "$tool" pack old.rar sub
expect 2 "cannot read nothing: No such file"          old.rar     "$tool" pack old.rar a.txt nothing
expect 2 "usage: rovoza-tool pack"                    old.rar     "$tool" pack old.rar -x
expect 2 "cannot write old.rar: File too large"       old.rar     "${size_limit[@]}" "$tool" pack old.rar big.bin
expect 2 "cannot write keep.txt: File too large"      keep.txt    "${size_limit[@]}" "$tool" extract big.rar big.bin -o keep.txt
expect 2 "a control character in the name"            old.rar     "$tool" pack old.rar $'csi\xc2\x9b31m'
expect 2 "a bidirectional override in the name"       old.rar     "$tool" pack old.rar $'bidi\xe2\x80\xaetxt.exe'
expect 2 "unknown method 0x39"                        .           "$tool" extract method39.rar a.txt
expect 2 "cannot write full: No space left"           full        "$tool" extract old.rar a.txt -o full
expect 2 "cannot write emptydir: Is a directory"      emptydir    "$tool" extract old.rar a.txt -o emptydir
expect 2 "cannot write keep.txt: File too large"      keep.txt    "${small_disk[@]}" "$tool" extract big.rar big.bin -o keep.txt
expect 2 "cannot write standard output: No space"     .           "${full_stdout[@]}" "$tool" extract old.rar a.txt
expect 2 "cannot write standard output: No space"     .           "${full_stdout[@]}" "$tool" extract big.rar big.bin
expect 2 "cannot write standard output: No space"     .           "${full_stdout[@]}" "$tool" list old.rar
expect 2 "cannot read /dev/zero: not a regular file"  .           "$tool" list /dev/zero
expect 2 "cannot read sub: Is a directory"            .           "$tool" extract sub a.txt
expect 2 "cannot read nothing: No such file"          .           "$tool" list nothing
expect 2 "usage: rovoza-tool extract"                 .           "$tool" extract old.rar -x
expect 2 "not a regular file"                         .           "$tool" scene /dev/zero
expect 2 "not a regular file"                         .           "$tool" scene fifo
expect 2 "cannot read sub: Is a directory"            .           "$tool" scene sub
expect 1 "cannot read nothing: No such file"          .           "$tool" scene nothing
expect 1 "cannot write standard output: No space"     .           "${full_stdout[@]}" "$tool" scene "$ROVOZA_SOURCE/tests/data/director/krip.bla"
expect 2 "usage: rovoza-tool scene"                   .           "$tool" scene --help
expect 2 "cannot read big-scene.bla: too large (73400320 bytes, at most 64 MiB)" . "$tool" scene big-scene.bla
expect 2 "cannot read big-timing.txt: too large (73400320 bytes, at most 64 MiB)" . "$tool" timing big-timing.txt
expect 2 "cannot write standard output: No space"     .           "${full_stdout[@]}" "$tool" manifest
expect 2 "not a regular file"                         .           "$tool" timing /dev/zero
expect 2 "not a regular file"                         .           "$tool" timing fifo
expect 2 "cannot read sub: Is a directory"            .           "$tool" timing sub
expect 1 "timing script not found: nothing (No such"  .           "$tool" timing nothing
expect 1 "cannot write standard output: No space"     .           "${full_stdout[@]}" "$tool" timing a.txt
expect 2 "unknown option --bogus"                     .           "$bake" --bogus
expect 2 "usage: rovoza-bake OUTDIR"                  .           "$bake" out1 out2
# The baker checks where it writes before it bakes (some seconds), and refuses a link in place
# of its members folder: the folder it points to keeps every file byte for byte.
expect 1 "cannot write nothing/report.json: No such file" . "$bake" --report nothing/report.json bake-out
[[ ! -e bake-out ]] || fail "rovoza-bake made its folder before refusing the report's"
mkdir -p users-folder/sub bake-link
printf 'my notes\n' > users-folder/notes.txt
cp a.txt users-folder/timing.txt
ln -s ../users-folder bake-link/members
users_before=$(cd users-folder && find . -printf '%p %y %s\n' | sort && sha256sum notes.txt timing.txt)
expect 1 "bake-link/members is a symbolic link"      users-folder "$bake" bake-link
[[ $(cd users-folder && find . -printf '%p %y %s\n' | sort && sha256sum notes.txt timing.txt) == "$users_before" ]] ||
  fail "rovoza-bake changed the folder its members link points to"
[[ $(ls -A bake-link) == members ]] || fail "rovoza-bake wrote beside a refused members link: $(ls -A bake-link)"
# A demo.dat or soundtrack the record does not show as the last bake's (the user's own archive
# packed there, or one changed since) is refused before the bake and kept byte for byte.
mkdir bake-own
cp orig.rar bake-own/demo.dat
expect 1 "bake-own/demo.dat is not the file the last bake wrote there" bake-own/demo.dat "$bake" bake-own
printf '%s  demo.dat\n' "$(sha256sum < orig.rar | cut -d' ' -f1)" > bake-own/baked.sha256
printf 'my mix\n' > bake-own/vell-misty_orchards.mp3
expect 1 "bake-own/vell-misty_orchards.mp3 is not the file the last bake wrote there" bake-own/vell-misty_orchards.mp3 "$bake" bake-own
printf '%s  vell-misty_orchards.mp3\n' "$(printf 'as baked\n' | sha256sum | cut -d' ' -f1)" >> bake-own/baked.sha256
expect 1 "bake-own/vell-misty_orchards.mp3 is not the file the last bake wrote there" bake-own/vell-misty_orchards.mp3 "$bake" bake-own
cmp -s orig.rar bake-own/demo.dat || fail "rovoza-bake changed a demo.dat of the user's"

# Write protection, as a user who is not root (root may write anything): a read-only archive in a
# writable folder, and a writable archive in a read-only folder, are both kept.
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  command -v setpriv > /dev/null && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if [[ $(id -u) -ne 0 || ${#as_user[@]} -gt 0 ]]; then
  chmod 755 "$work"
  mkdir open-dir closed-dir
  cp orig.rar open-dir/ro.rar
  cp orig.rar closed-dir/rw.rar
  chmod 444 open-dir/ro.rar
  chmod 666 closed-dir/rw.rar
  chmod 777 open-dir
  chmod 555 closed-dir
  expect 2 "cannot write open-dir/ro.rar: Permission denied" open-dir/ro.rar "${as_user[@]}" "$tool" pack open-dir/ro.rar a.txt
  expect 2 "Permission denied" closed-dir/rw.rar "${as_user[@]}" "$tool" pack closed-dir/rw.rar a.txt
  expect 2 "Permission denied" open-dir/ro.rar "${as_user[@]}" "$tool" extract orig.rar a.txt -o open-dir/ro.rar
else
  echo "note: running as root without setpriv; write-protection cases skipped"
fi

# As root, whom access lets write anything, the mode bits keep a read-only archive.
if [[ $(id -u) -eq 0 ]]; then
  cp orig.rar root-ro.rar
  chmod 444 root-ro.rar
  expect 2 "cannot write root-ro.rar: write-protected (mode 444)" root-ro.rar "$tool" pack root-ro.rar a.txt
fi

# "--" names members and files that start with '-'; they come back byte for byte, as do names
# of two-, three- and four-byte UTF-8 characters.
printf 'wide' > 'ü€😀.txt'
"$tool" pack dash.rar a.txt 'ü€😀.txt' -- -x || fail "pack -- -x"
"$tool" extract dash.rar -o got -- -x && cmp -s got ./-x || fail "extract -- -x"
"$tool" extract dash.rar 'ü€😀.txt' -o got && cmp -s got 'ü€😀.txt' || fail "extract a UTF-8 name"
"$tool" scene -- -x > /dev/null || fail "scene -- -x"

# A symbolic link as target stays a link, and the file it points to keeps its mode; a new file
# gets the mode the umask gives.
cp orig.rar linked.rar
chmod 640 linked.rar
ln -s linked.rar link.rar
"$tool" pack link.rar big.bin || fail "pack through a link"
[[ -L link.rar && $(stat -c %a linked.rar) == 640 ]] || fail "link or mode not kept"
"$tool" extract link.rar big.bin -o new.bin && cmp -s new.bin big.bin || fail "extract through a link"
[[ $(stat -c %a new.bin) == 644 ]] || fail "new file has mode $(stat -c %a new.bin)"

# A FIFO as target is written straight to, and stays a FIFO.
cat fifo > from-fifo &
"$tool" extract big.rar big.bin -o fifo || fail "extract into a FIFO"
wait
[[ -p fifo ]] && cmp -s from-fifo big.bin || fail "FIFO target"
ls -A | grep -q '^\.' && fail "temporary files left: $(ls -A | grep '^\.')"

# An archive of another program may hold names with control characters: list keeps one line per
# member and shows them as \xNN.
python3 - <<'PY'
import struct, zlib
def block(kind, flags, body):
    head = struct.pack('<BHH', kind, flags, 7 + len(body)) + body
    return struct.pack('<H', zlib.crc32(head) & 0xFFFF) + head
name, data = b'tab\there\nnext', b'hi'
file_head = struct.pack('<IIBIIBBHI', len(data), len(data), 0, zlib.crc32(data), 0, 20, 0x30, len(name), 0x20) + name
with open('control.rar', 'wb') as f:
    f.write(b'Rar!\x1a\x07\x00' + block(0x73, 0, bytes(6)) + block(0x74, 0x8000, file_head) + data
            + block(0x7B, 0x4000, b''))
PY
listed=$'tab\\x09here\\x0anext\t2\t2\t0x30\t20\tplain\t'
[[ $("$tool" list control.rar) == "$listed"* ]] || fail "list of a control name: $("$tool" list control.rar)"
# C1 controls and bidirectional overrides reach the terminal as \xNN too, byte by byte, also
# in a name that is not UTF-8 (a raw 0x9b is CSI to an 8-bit terminal).
python3 "$ROVOZA_SOURCE/tests/e2e/lib/craft_rar.py" terminal.rar 'f:csi\xc2\x9b31m' 'f:rlo\xe2\x80\xaetxt.exe' \
  'f:isolate\xe2\x81\xa6x' 'f:raw\x9b'
"$tool" list terminal.rar | cut -f1 > listed-names
printf '%s\n' 'csi\xc2\x9b31m' 'rlo\xe2\x80\xaetxt.exe' 'isolate\xe2\x81\xa6x' 'raw\x9b' > wanted-names
cmp -s listed-names wanted-names || fail "list of C1 and bidi names: $(diff wanted-names listed-names)"

# rovoza-bake --help prints the usage and bakes nothing.
"$bake" --help > out || fail "rovoza-bake --help"
grep -q '^usage: rovoza-bake OUTDIR' out || fail "rovoza-bake --help prints no usage"
[[ ! -e --help ]] || fail "rovoza-bake --help made a folder"

((failures == 0)) || { echo "$failures failure(s)" >&2; exit 1; }
echo "tool files: ok"
