#!/usr/bin/env bash
# rovoza-tool unpack: every member into a folder, all or nothing.
#  - A packed archive comes back byte for byte, and packing the folder again in the archive's
#    order gives the same archive (file times kept).
#  - The real fixtures unpack to what the official unrar (node-unrar-js) and unar extract, with
#    their folders, and nothing else.
#  - A table of refusals: clashes without --force, symbolic links and files in the way, unsafe
#    names, wrong password, damaged data, a full disk, DIR a file. Each leaves DIR (and the folder
#    beside it) exactly as it was: nothing written, no temporary file, no folder made.
#  - --force replaces regular files only; a signal removes what is unfinished.
set -euo pipefail
: "${ROVOZA_BIN:?}" "${ROVOZA_SOURCE:?}" "${ROVOZA_BUILD:?}" "${ROVOZA_FIXTURES:?}"
tool=$ROVOZA_BIN/rovoza-tool
craft="python3 $ROVOZA_SOURCE/tests/e2e/lib/craft_rar.py"

source "$ROVOZA_SOURCE/tests/e2e/lib/oracle.bash"

work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
umask 022
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# No temporary file (".NAME.XXXXXX") anywhere below a folder.
no_temporaries() {
  local left
  left=$(find "$1" -name '.*.??????' 2>/dev/null || true)
  [[ -z $left ]] || fail "$2: temporary files left: $left"
}

echo "== round trip (at $SECONDS s)"
mkdir in
for size in 0 1 17 4096 100003; do head -c "$size" /dev/urandom > "in/random-$size.bin"; done
cp "$ROVOZA_SOURCE"/tests/data/director/{krip,tunnel,greetz}.bla in/
printf 'changescene 1 : 0\n' > in/timing.txt
printf 'ü€😀\n' > 'in/naïve café.txt'
# Not in name order, so that the second pack below has to follow the archive.
order=(in/timing.txt in/krip.bla 'in/naïve café.txt' in/random-0.bin in/tunnel.bla in/random-1.bin
       in/random-17.bin in/greetz.bla in/random-4096.bin in/random-100003.bin)
"$tool" pack orig.rar "${order[@]}" --password mapletrunk42 --no-check
"$tool" unpack orig.rar rt --password mapletrunk42 > rt.out || fail "unpack of a packed archive"
[[ $(stat -c %a rt) == 755 ]] || fail "DIR made with mode $(stat -c %a rt)"
for f in "${order[@]}"; do
  name=$(basename "$f")
  cmp -s "$f" "rt/$name" || fail "round trip: $name differs"
  grep -qxF "$name  $(stat -c %s "$f")" rt.out || fail "round trip: no line '$name  SIZE' in: $(cat rt.out)"
done
[[ $(find rt -type f | wc -l) -eq ${#order[@]} ]] || fail "round trip: other files in DIR: $(ls -A rt)"
repacked=()
while IFS=$'\t' read -r name _; do repacked+=("rt/$name"); done < <("$tool" list orig.rar)
"$tool" pack again.rar "${repacked[@]}" --password mapletrunk42 --no-check
cmp -s orig.rar again.rar || fail "round trip: packing the unpacked files in archive order gives another archive"
"$tool" pack globbed.rar rt/* --password mapletrunk42 --no-check
while IFS=$'\t' read -r name _; do
  cmp -s <("$tool" extract orig.rar "$name" --password mapletrunk42) \
         <("$tool" extract globbed.rar "$name" --password mapletrunk42) || fail "round trip: $name differs after pack DIR/*"
done < <("$tool" list orig.rar)

echo "== fixtures against the official unrar and unar (at $SECONDS s)"
# As in rar_oracle.sh: unrar 6 refuses the comment archives and rar2-unix-owner.rar (unar is the
# reference there), and unar stops early in the packed FILE1.TXT of rar15-comment.rar.
official_refuses=" rar15-comment.rar rar202-comment-nopsw.rar rar202-comment-psw.rar rar2-unix-owner.rar "
unar_fails=" rar15-comment.rar:FILE1.TXT "
for archive in "$ROVOZA_FIXTURES"/rar/*.rar "$ROVOZA_FIXTURES"/rar-more/*.rar; do
  base=$(basename "$archive")
  rm -rf mine ref-node ref-unar && mkdir ref-node ref-unar
  "$tool" unpack "$archive" mine --password password > /dev/null || { fail "unpack $base"; continue; }
  unar -q -D -o ref-unar -p password "$archive" > /dev/null 2>&1 || [[ $unar_fails == *" $base:"* ]] || fail "unar: $base"
  refs=(ref-unar)
  if node "$oracle/unrar.js" extract "$archive" ref-node password 2> /dev/null; then
    refs+=(ref-node)
  elif [[ $official_refuses != *" $base "* ]]; then
    fail "node-unrar-js: $base"
  fi
  "$tool" list "$archive" | cut -f1 | sort > listed
  (cd mine && find . -type f | sed 's|^\./||' | sort) > found
  cmp -s listed found || fail "$base: DIR holds other files than the archive: $(diff listed found | head -5)"
  while IFS= read -r name; do
    for ref in "${refs[@]}"; do
      # unar keeps the member's folders, node-unrar-js writes base names.
      expected="$ref/$name"
      [[ $ref == ref-node ]] && expected="$ref/$(basename "$name")"
      [[ $ref == ref-unar && $unar_fails == *" $base:$name "* ]] && continue
      cmp -s "mine/$name" "$expected" || fail "$base: $name differs from $ref"
    done
  done < listed
  # Directory entries become folders, the way unar makes them.
  (cd ref-unar && find . -mindepth 1 -type d | sort) > ref-dirs
  (cd mine && find . -mindepth 1 -type d | sort) > my-dirs
  cmp -s ref-dirs my-dirs || fail "$base: folders differ from unar's: $(diff ref-dirs my-dirs | head -5)"
  no_temporaries mine "$base"
done

echo "== refusals (at $SECONDS s)"
printf 'hello\n' > a.txt
head -c 5000 /dev/urandom > b.bin
head -c 100000 /dev/urandom > big.bin
"$tool" pack good.rar a.txt b.bin
"$tool" pack enc.rar a.txt b.bin --password right
"$tool" pack big.rar a.txt big.bin
# Crafted archives, made in one run of Python (see craft_rar.py for the member syntax).
{
  echo 'sub.rar f:top.txt d:empty f:sub\\deep.txt'
  echo 'dots.rar f:.a.txt.AAAAAA f:a.txt'
  echo 'in.rar f:in\\a.txt f:new.txt'
  echo "long.rar f:good.txt f:$(printf 'x%.0s' {1..256})"
} | $craft -
# The last member's data is the end of the archive less its 7-byte end block: its last byte is
# inverted (a fixed value would leave the data as it was whenever the random byte had it).
invert_last() {
  python3 -c 'import sys; f = open(sys.argv[1], "r+b"); f.seek(-8, 2); b = f.read(1); f.seek(-8, 2); f.write(bytes([b[0] ^ 0xff]))' "$1"
}
cp good.rar damaged.rar
invert_last damaged.rar
# Twenty folders of 250 bytes each (5 KB, more than PATH_MAX), then a member damaged the same way.
deep=""
for c in {a..t}; do deep+="$(printf 'd%.0s' {1..249})$c\\\\"; done
$craft deep.rar "f:${deep}deep.txt" f:last.txt
invert_last deep.rar
cmp -s good.rar damaged.rar && fail "damaged.rar is not damaged"
mkdir outside
printf 'victim\n' > outside/victim
touch out err

# What must stay as it was: DIR's whole tree (kinds, modes, sizes, bytes, link targets), the
# folder "outside" that links point to and the work folder's names. A missing DIR gives no line.
snapshot() {
  { find t outside -printf '%p %y %m %s %l\n' 2> /dev/null || true; } | sort
  { find t outside -type f -exec sha256sum {} + 2> /dev/null || true; } | sort
  ls -A
}

# The states DIR (always "t") is put into before a row.
setup_none() { :; }
setup_empty() { mkdir t; }
setup_clash() { mkdir t; printf 'old a\n' > t/a.txt; printf 'old b\n' > t/b.bin; }
setup_link_file() { mkdir t; ln -s ../outside/victim t/a.txt; }
setup_link_folder() { mkdir t; ln -s ../outside t/sub; }
setup_file_folder() { mkdir t; printf 'a file\n' > t/sub; }
setup_folder_file() { mkdir -p t/a.txt/inner; }
setup_fifo() { mkdir t; mkfifo t/a.txt; }
setup_dir_file() { printf 'a file\n' > t; }
setup_dangling() { ln -s nowhere t; }
setup_leftover() { mkdir t; printf 'half\n' > t/.a.txt.Ab12Cd; printf 'mine\n' > t/.notes.Ab12Cd; }

# Runs a command with a file size limit of 16 KiB: writing past it fails with EFBIG, which stands
# in for a full disk.
small_disk=(bash -c 'trap "" XFSZ; ulimit -f 16; exec "$@"' small_disk)
# The same limit with SIGXFSZ left at its default (ending the process): the tool ignores it, so
# the write fails and the ordinary clean-up runs.
size_limit=(bash -c 'ulimit -f 16; exec "$@"' size_limit)

# expect SETUP TEXT COMMAND...: with t freshly in state SETUP, COMMAND must exit with 2, say TEXT
# on standard error and print nothing on standard output, and t, the work folder and outside
# must be as they were.
expect() {
  local setup=$1 text=$2 before rc
  shift 2
  rm -rf t
  "setup_$setup"
  before=$(snapshot)
  set +e
  timeout 60 "$@" > out 2> err
  rc=$?
  set -e
  [[ $rc -eq 2 ]] || fail "$setup: $*: exit code $rc, wanted 2 ($(head -c 300 err))"
  grep -qF -- "$text" err || fail "$setup: $*: message '$(head -c 300 err)' lacks '$text'"
  [[ ! -s out ]] || fail "$setup: $*: printed '$(head -c 300 out)'"
  [[ $(snapshot) == "$before" ]] || fail "$setup: $*: something changed: $(diff <(echo "$before") <(snapshot) | head -5)"
}

#      setup        message                                              command
expect clash       "rovoza-tool: t/a.txt exists (use --force to replace it)" "$tool" unpack good.rar t
grep -qF "nothing was unpacked" err || fail "a refused target does not end with 'nothing was unpacked'"
expect link_file   "t/a.txt is a symbolic link; it is not replaced"      "$tool" unpack good.rar t --force
expect link_folder "cannot unpack sub/deep.txt: t/sub is a symbolic link" "$tool" unpack sub.rar t
expect file_folder "cannot unpack sub/deep.txt: t/sub is not a folder"   "$tool" unpack sub.rar t --force
expect folder_file "t/a.txt is a folder; it is not replaced"             "$tool" unpack good.rar t --force
expect fifo        "t/a.txt is not a regular file; it is not replaced"   "$tool" unpack good.rar t --force
expect dir_file    "cannot unpack into t: Not a directory"               "$tool" unpack good.rar t
expect dir_file    "cannot unpack into t/x: Not a directory"             "$tool" unpack good.rar t/x
expect none        "cannot make t/x: No such file or directory"          "$tool" unpack good.rar t/x
expect none        "a.txt: wrong password or damaged data"               "$tool" unpack enc.rar t --password wrong
expect empty       "a.txt: wrong password or damaged data"               "$tool" unpack enc.rar t --password wrong
expect empty       "a.txt: member is encrypted and no password was given" "$tool" unpack enc.rar t
grep -qF "given (" err && fail "the reason is said twice: $(cat err)"
# A member without a password whose bytes are damaged: no password to blame.
expect none        "b.bin: damaged data (CRC mismatch)"                  "$tool" unpack damaged.rar t
expect empty       "cannot write t/big.bin: File too large"              "${small_disk[@]}" "$tool" unpack big.rar t
expect none        "cannot write t/big.bin: File too large"              "${small_disk[@]}" "$tool" unpack big.rar t
expect empty       "cannot write t/big.bin: File too large"              "${size_limit[@]}" "$tool" unpack big.rar t
expect none        "cannot write t/big.bin: File too large"              "${size_limit[@]}" "$tool" unpack big.rar t
expect dangling    "cannot unpack into t: a symbolic link to a folder that is not there" "$tool" unpack good.rar t
expect leftover    "t/.a.txt.Ab12Cd is left from an unpack that did not finish (use --force to remove it)" \
                   "$tool" unpack good.rar t
# A member path longer than PATH_MAX, then a member whose data is damaged: the clean-up reaches
# every folder and temporary file below DIR however long their paths are.
expect none        "last.txt: damaged data"                              "$tool" unpack deep.rar t
expect none        "cannot read nothing.rar: No such file"               "$tool" unpack nothing.rar t
expect none        "usage: rovoza-tool unpack"                           "$tool" unpack good.rar
expect none        "usage: rovoza-tool unpack"                           "$tool" unpack good.rar t --bogus
expect none        "usage: rovoza-tool unpack"                           "$tool" unpack good.rar t -o x
# Every clash is named, not only the first.
expect clash       "rovoza-tool: t/b.bin exists (use --force to replace it)" "$tool" unpack good.rar t
[[ $(grep -c 'exists (use --force' err) -eq 2 ]] || fail "clashes: $(cat err)"

# Unsafe names, each in an archive that also holds a good member: refused before anything is
# written, --force or not, and nothing lands outside DIR. Members as craft_rar.py takes them (f:
# a file from a DOS host, whose '\' is a folder separator; u: from a Unix host, '\' part of the
# name; d: a directory entry; Python escapes in names).
unsafe=$(cat <<'TABLE'
f:/rovoza-unpack-absolute.txt              |refusing member /rovoza-unpack-absolute.txt: an absolute path
f:..\\evil.txt                             |refusing member ../evil.txt: a '..' component
f:sub\\..\\..\\evil.txt                    |refusing member sub/../../evil.txt: a '..' component
d:..                                       |refusing member ..: a '..' component
u:back\\slash.txt                          |refusing member back\slash.txt: a '\' in the name
f:new\nline                                |refusing member new\x0aline: a control character in the name
f:del\x7f                                  |refusing member del\x7f: a control character in the name
f:csi\xc2\x9b31m                           |refusing member csi\xc2\x9b31m: a control character in the name
f:rlo\xe2\x80\xaetxt.exe                   |refusing member rlo\xe2\x80\xaetxt.exe: a bidirectional override
f:isolate\xe2\x81\xa6x                      |refusing member isolate\xe2\x81\xa6x: a bidirectional override
f:latin\xe9.txt                            |refusing member latin\xe9.txt: a name that is not valid UTF-8
f:overlong\xc0\xaf                         |refusing member overlong\xc0\xaf: a name that is not valid UTF-8
f:                                         |refusing member : no file name
f:a\\\\b                                   |refusing member a//b: an empty or '.' component
f:.\\x                                     |refusing member ./x: an empty or '.' component
f:good.txt                                 |refusing member good.txt: good.txt is stored twice
f:both f:both\\in                          |refusing member both/in: both is both a file and a folder
f:both\\in d:both\\in\\deeper f:both       |refusing member both: both is both a file and a folder
TABLE
)
row=0
while IFS='|' read -r specs _; do
  echo "unsafe-$((row += 1)).rar f:good.txt $specs"
done <<< "$unsafe" | $craft -
row=0
while IFS='|' read -r specs message; do
  expect empty "$message" "$tool" unpack "unsafe-$((row += 1)).rar" t --force
  grep -qF "nothing was unpacked" err || fail "$specs: the refusal does not end with 'nothing was unpacked'"
  [[ ! -e evil.txt && ! -e /rovoza-unpack-absolute.txt ]] || fail "$specs: a file landed outside DIR"
done <<< "$unsafe"

# A name too long for the file system is refused before the first file is written, also when
# DIR is still to be made.
expect none "a component longer than 255 bytes" "$tool" unpack long.rar t

echo "== what works (at $SECONDS s)"
# --force replaces regular files, keeping their mode; other files in DIR stay.
rm -rf t && setup_clash && chmod 600 t/a.txt && printf 'mine\n' > t/other.txt
"$tool" unpack good.rar t --force > out || fail "--force: $(cat out)"
cmp -s t/a.txt a.txt && cmp -s t/b.bin b.bin || fail "--force did not replace"
[[ $(stat -c %a t/a.txt) == 600 && $(stat -c %a t/b.bin) == 644 ]] || fail "--force: modes $(stat -c %a t/a.txt t/b.bin)"
[[ $(cat t/other.txt) == mine ]] || fail "--force touched another file"
[[ $(cat out) == $'a.txt  6\nb.bin  5000' ]] || fail "--force printed '$(cat out)'"
no_temporaries t "--force"
# Folders and directory entries that are there already are used; DIR may be a link to a folder.
rm -rf t real && mkdir -p real/sub real/empty && ln -s real t
"$tool" unpack sub.rar t > /dev/null || fail "unpack into existing folders through a linked DIR"
[[ -f real/top.txt && -f real/sub/deep.txt && -d real/empty && -L t ]] || fail "linked DIR: $(find real)"
# A member called like another's temporary file, and a trailing '/' on DIR.
rm -rf t
"$tool" unpack dots.rar t/ > out || fail "dot names"
[[ -f t/.a.txt.AAAAAA && -f t/a.txt && $(ls -A t | wc -l) -eq 2 ]] || fail "dot names: $(ls -A t)"

# --force removes the temporary files a killed unpack left beside the members, and nothing else:
# a name of the same form beside no member stays.
rm -rf t && setup_leftover
"$tool" unpack good.rar t --force > out 2> err || fail "--force over leftovers: $(cat err)"
grep -qF "removed t/.a.txt.Ab12Cd, left from an unpack that did not finish" err || fail "--force over leftovers: $(cat err)"
[[ ! -e t/.a.txt.Ab12Cd && $(cat t/.notes.Ab12Cd) == mine ]] && cmp -s t/a.txt a.txt || fail "--force over leftovers: $(ls -A t)"

# As root the mode bits decide, not access (which lets root write anything): --force keeps a
# file of mode 0444.
if [[ $(id -u) -eq 0 ]]; then
  setup_protected_root() { mkdir t; printf 'keep\n' > t/a.txt; chmod 444 t/a.txt; }
  expect protected_root "t/a.txt is write-protected; it is not replaced" "$tool" unpack good.rar t --force
fi

# Write protection, as a user who is not root (root may write anything): --force keeps a
# read-only file, and a folder that cannot be written leaves nothing.
as_user=()
if [[ $(id -u) -eq 0 ]]; then
  command -v setpriv > /dev/null && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
if [[ $(id -u) -ne 0 || ${#as_user[@]} -gt 0 ]]; then
  chmod 755 "$work"
  chmod 644 good.rar
  setup_protected() { mkdir t; printf 'keep\n' > t/a.txt; chmod 444 t/a.txt; chmod 777 t; }
  setup_closed() { mkdir t; chmod 555 t; }
  setup_closed_in() { mkdir -p t/in; chmod 777 t; chmod 555 t/in; }
  expect protected "t/a.txt is write-protected; it is not replaced" "${as_user[@]}" "$tool" unpack good.rar t --force
  expect closed    "cannot write t/a.txt: cannot create a temporary file beside it: Permission denied" \
                   "${as_user[@]}" "$tool" unpack good.rar t
  expect closed_in "Permission denied" "${as_user[@]}" "$tool" unpack in.rar t
else
  echo "note: running as root without setpriv; write-protection cases skipped"
fi

# A signal while members are being written removes every temporary file and the folder it
# made. The process is stopped as soon as its first temporary file shows, so the signal always
# comes in the middle.
mkdir many
for i in $(seq 40); do head -c 1000000 /dev/urandom > "many/m$i.bin"; done
"$tool" pack many.rar many/* --password x
# SIGTERM as a user's kill sends it; SIGUSR1 and SIGALRM, which end a process all the same.
for sig in TERM:143 USR1:138 ALRM:142; do
rm -rf t
"$tool" unpack many.rar t --password x > /dev/null 2> err &
pid=$!
caught=0
for _ in $(seq 2000); do
  if compgen -G 't/.m*.bin.??????' > /dev/null; then
    kill -STOP "$pid" && caught=1
    break
  fi
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.005
done
if ((caught)); then
  kill -"${sig%:*}" "$pid"
  kill -CONT "$pid"
  set +e
  wait "$pid"
  rc=$?
  set -e
  [[ $rc -eq ${sig#*:} ]] || fail "SIG${sig%:*}: exit status $rc"
  [[ ! -e t ]] || fail "SIG${sig%:*} left $(find t | head -5)"
else
  wait "$pid" || true
  echo "note: unpack ended before its first temporary file was seen; SIG${sig%:*} case not run"
fi
done

# Stops an unpack of ARCHIVE into t as soon as a temporary file matching GLOB shows; sets pid to
# its process, or to "" when it ended first.
stop_at_first_temporary() {
  local archive=$1 glob=$2
  "$tool" unpack "$archive" t --password x > /dev/null 2> err &
  pid=$!
  for _ in $(seq 2000); do
    if compgen -G "$glob" > /dev/null; then
      kill -STOP "$pid" && return
    fi
    kill -0 "$pid" 2> /dev/null || break
    sleep 0.005
  done
  wait "$pid" || true
  pid=""
}

# SIGKILL cannot be caught: its temporary files stay, and the next unpack says so; --force
# removes them (only them) and unpacks.
rm -rf t
stop_at_first_temporary many.rar 't/.m*.bin.??????'
if [[ -n $pid ]]; then
  kill -KILL "$pid"
  wait "$pid" 2> /dev/null || true
  set +e
  "$tool" unpack many.rar t --password x > out 2> err
  rc=$?
  set -e
  [[ $rc -eq 2 ]] && grep -q 'is left from an unpack that did not finish (use --force to remove it)' err ||
    fail "after SIGKILL: exit $rc, $(head -c 300 err)"
  "$tool" unpack many.rar t --password x --force > /dev/null 2> err || fail "--force after SIGKILL: $(cat err)"
  no_temporaries t "--force after SIGKILL"
  for f in many/*; do cmp -s "$f" "t/$(basename "$f")" || fail "--force after SIGKILL: $f differs"; done
else
  echo "note: unpack ended before its first temporary file was seen; SIGKILL case not run"
fi

# DIR swapped for a link to another folder while members are written: the clean-up follows the
# folder it made its files in (held open), so none stays in the moved folder, and nothing goes
# through the link.
rm -rf t moved decoy && mkdir decoy && printf 'decoy\n' > decoy/keep.txt
stop_at_first_temporary many.rar 't/.m*.bin.??????'
if [[ -n $pid ]]; then
  mv t moved
  ln -s decoy t
  kill -TERM "$pid"
  kill -CONT "$pid"
  wait "$pid" 2> /dev/null || true
  no_temporaries moved "swapped folder"
  [[ -z $(ls -A moved) ]] || fail "swapped folder: left in the moved folder: $(ls -A moved | head -5)"
  [[ $(ls -A decoy) == keep.txt && $(cat decoy/keep.txt) == decoy ]] || fail "swapped folder: the link's folder changed"
  rm -f t
else
  echo "note: unpack ended before its first temporary file was seen; swapped-folder case not run"
fi

# The show's own archive needs no password typed: --show-password is the one it opens with.
mkdir -p showpw/in
printf 'changescene 7 : 0\n' > showpw/in/timing.txt
"$tool" pack showpw/demo.dat showpw/in/timing.txt --show-password --no-check > /dev/null || fail "pack --show-password"
"$tool" unpack showpw/demo.dat showpw/out > /dev/null 2>&1 && fail "an encrypted archive unpacked without a password"
"$tool" unpack showpw/demo.dat showpw/out --show-password > /dev/null || fail "unpack --show-password"
cmp -s showpw/in/timing.txt showpw/out/timing.txt || fail "--show-password round trip"

echo "== done (at $SECONDS s)"
((failures == 0)) || { echo "$failures failure(s)" >&2; exit 1; }
echo "tool unpack: ok"
