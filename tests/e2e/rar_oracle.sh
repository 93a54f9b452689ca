#!/usr/bin/env bash
# Round trips through rovoza-tool pack: random and real files, with and without a password, must
# come back byte for byte from our reader, from the official unrar (node-unrar-js, installed here
# from tests/oracle's lock file when missing) and from Debian's unar/lsar. Then every member of
# the real fixtures must agree between our reader and the official unrar.
set -euo pipefail
: "${ROVOZA_BIN:?}" "${ROVOZA_SOURCE:?}" "${ROVOZA_BUILD:?}" "${ROVOZA_FIXTURES:?}"
tool=$ROVOZA_BIN/rovoza-tool

source "$ROVOZA_SOURCE/tests/e2e/lib/oracle.bash"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir in
for size in 0 1 15 16 17 4095 65536 100003 1048579; do
  head -c "$size" /dev/urandom > "in/random-$size.bin"
done
cp "$ROVOZA_FIXTURES/rar-more/BoatModernEnglish.wav" "$ROVOZA_FIXTURES/README.md" in/
printf "a name outside ASCII\n" > "in/naïve café.txt"
files=(in/*)
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for password in "" "mapletrunk42" "x" "pässwörd with blanks"; do
  label=${password:-none}
  echo "== password: $label"
  pwargs=() unarargs=()
  if [[ -n $password ]]; then pwargs=(--password "$password"); unarargs=(-p "$password" -password-encoding UTF-8); fi
  rm -rf a.rar b.rar out && mkdir -p out/ours out/node out/unar
  "$tool" pack a.rar "${files[@]}" "${pwargs[@]}"
  "$tool" pack b.rar "${files[@]}" "${pwargs[@]}"
  cmp -s a.rar b.rar || fail "pack is not deterministic ($label)"
  [[ $("$tool" list a.rar | wc -l) -eq ${#files[@]} ]] || fail "list does not show every member ($label)"
  for f in "${files[@]}"; do
    "$tool" extract a.rar "$(basename "$f")" "${pwargs[@]}" -o "out/ours/$(basename "$f")" || fail "our reader: $f ($label)"
  done
  node "$oracle/unrar.js" extract a.rar out/node "$password" || fail "node-unrar-js refused the archive ($label)"
  unar -q -D -o out/unar "${unarargs[@]}" a.rar >/dev/null || fail "unar refused the archive ($label)"
  lsar -t "${unarargs[@]}" a.rar >/dev/null || fail "lsar -t failed ($label)"
  for f in "${files[@]}"; do
    name=$(basename "$f")
    for reader in ours node unar; do
      cmp -s "$f" "out/$reader/$name" || fail "$reader: $name differs ($label)"
    done
  done
  if [[ -n $password ]]; then
    rm -f wrong.out
    if "$tool" extract a.rar random-17.bin --password "not it" -o wrong.out 2>/dev/null; then fail "wrong password accepted"; fi
    [[ ! -e wrong.out ]] || fail "wrong password left a file"
  fi
done

echo "== fixtures: our reader against the official unrar and unar"
# unrar 6 reports these as damaged (it checks the file-comment header CRC over the whole header,
# and the old Unix-owner subblock), while RAR 1.5/2.x themselves and unar read them; for them
# unar alone is the reference.
official_refuses=" rar15-comment.rar rar202-comment-nopsw.rar rar202-comment-psw.rar rar2-unix-owner.rar "
# unar 1.10 stops early in the packed FILE1.TXT of rar15-comment.rar ("Attempted to read more
# data than was available"): no reference reads that one member, so only its stored neighbour
# and the SHA-256 in the unit tests vouch for it.
unar_fails=" rar15-comment.rar:FILE1.TXT "
for archive in "$ROVOZA_FIXTURES"/rar/*.rar "$ROVOZA_FIXTURES"/rar-more/*.rar; do
  base=$(basename "$archive")
  rm -rf ref-node ref-unar && mkdir ref-node ref-unar
  refs=(ref-unar)
  unar -q -D -o ref-unar -p password "$archive" >/dev/null 2>&1 || [[ $unar_fails == *" $base:"* ]] || fail "unar: $archive"
  if node "$oracle/unrar.js" extract "$archive" ref-node password 2>/dev/null; then
    refs+=(ref-node)
    [[ $official_refuses != *" $base "* ]] || echo "note: the official unrar now reads $base"
  elif [[ $official_refuses != *" $base "* ]]; then
    fail "node-unrar-js: $archive"
  fi
  while IFS=$'\t' read -r name _; do
    "$tool" extract "$archive" "$name" --password password -o mine.bin || { fail "our reader: $base $name"; continue; }
    for ref in "${refs[@]}"; do
      # unar keeps the member's folders, node-unrar-js writes base names.
      expected="$ref/$name"
      [[ $ref == ref-node ]] && expected="$ref/$(basename "$name")"
      [[ $ref == ref-unar && $unar_fails == *" $base:$name "* ]] && continue
      cmp -s mine.bin "$expected" || fail "$base: $name differs from $ref"
    done
  done < <("$tool" list "$archive")
done

((failures == 0)) || { echo "$failures failure(s)" >&2; exit 1; }
echo "all readers agree"
