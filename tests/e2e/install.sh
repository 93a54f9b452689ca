#!/usr/bin/env bash
# Installs as a user would and checks the result from outside the source tree, with the paths the
# README's "Install" section promises:
#
#   check              what is held against what
#   install            a staged install (DESTDIR, a prefix of its own) holds every README path
#   capture            the installed rovoza, started elsewhere without --data, captures a frame of
#                      the show from the installed data; a moved copy still finds its own data
#   not found          with the data gone, the message names every place looked in and what it lacks
#   version            rovoza, rovoza-tool and rovoza-bake --version print the package's version
#   man                each page renders without warnings (man --warnings) with every section,
#                      and its OPTIONS are the options --help lists (COMMANDS too for rovoza-tool);
#                      rovoza's SYNOPSIS has the options of the README's usage lines
#   desktop            the desktop entry validates; the icons are PNGs of their folder's size
#   completion         bash completion offers the commands and options --help lists, each command's
#                      options, and members after extract
#   library            an outside program lists and extracts an encrypted member, built against the
#                      installed files with pkg-config (shared) and with find_package (static and
#                      shared); the shared library has its SONAME and exports rar.h only
#   package            make package's CPack run: dpkg-deb --contents lists every README path; Depends
#                      holds the packages of the fonts the baker opens, Recommends ffmpeg
#   lintian            no error and no warning in any of the three packages
#   unpacked           the package unpacked with dpkg -x plays from there: a captured frame
#   readme             the Install section names make package and apt install ./rovoza_*.deb
#
# About 2 minutes on 2 busy cores: three captures, CPack (30 s) and lintian (30 s). The packages
# are made from the plain tree only: a sanitizer build is skipped (exit 77).
set -euo pipefail
: "${ROVOZA_BIN:?}" "${ROVOZA_SOURCE:?}" "${ROVOZA_BUILD:?}" "${ROVOZA_FIXTURES:?}"
if grep -q '^ROVOZA_SANITIZE:BOOL=ON' "$ROVOZA_BUILD/CMakeCache.txt"; then
  echo "skipped: the packages are made from the plain build"
  exit 77
fi
if ! grep -q '^ROVOZA_BAKE_DATA:BOOL=ON' "$ROVOZA_BUILD/CMakeCache.txt"; then
  echo "FAIL: this tree does not bake the show's data (ROVOZA_BAKE_DATA), so it installs none" >&2
  exit 1
fi
unset ROVOZA_DATA ROVOZA_ARCHIVE_PASSWORD

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
declare -a table=()
failures=0
pass() { table+=("$(printf '%-11s ok    %s' "$1" "$2")"); }
fail() {
  table+=("$(printf '%-11s FAIL  %s' "$1" "$2")")
  echo "FAIL: $1: $2" >&2
  failures=$((failures + 1))
}
# Every check runs; the table at the end says which passed.
report() {
  printf '%s\n' "${table[@]}"
  ((failures == 0)) || exit 1
}

version=$(sed -n 's/^project(rovoza VERSION \([0-9.]*\).*/\1/p' "$ROVOZA_SOURCE/CMakeLists.txt")

# The README's "Install" section: its commands and its table of paths (relative to the prefix).
readme=$work/install-section.md
sed -n '/^## Install$/,/^## /p' "$ROVOZA_SOURCE/README.md" | sed '$d' >"$readme"
mapfile -t promised < <(sed -n 's/^| `\([^`]*\)` | .*| \([a-z0-9-]*\) |$/\1 \2/p' "$readme")
if grep -qF 'make package' "$readme" && grep -qF 'apt install ./rovoza_*.deb' "$readme" &&
  ((${#promised[@]} >= 15)); then
  pass readme "the Install section names make package, apt install ./rovoza_*.deb and ${#promised[@]} paths"
else
  fail readme "the Install section lacks make package, apt install ./rovoza_*.deb or its table of paths"
fi

# A capture of the frame at 21 s, 320x240, in DIR from the current directory: true when the frame
# is there and is neither one flat colour nor all dark or all light.
captured_frame_ok() {
  local program=$1 out=$2
  "$program" --capture "$out" --from 21 --to 21.1 --fps 10 --resolution 320x240 >"$out.log" 2>&1 || return 1
  python3 - "$out/frame-000000.png" <<'EOF'
import subprocess, sys
raw = subprocess.run(["ffmpeg", "-v", "error", "-i", sys.argv[1], "-f", "rawvideo", "-pix_fmt", "gray", "-"],
                     check=True, stdout=subprocess.PIPE).stdout
mean = sum(raw) / len(raw)
spread = (sum((b - mean) ** 2 for b in raw) / len(raw)) ** 0.5
print("frame mean %.1f, spread %.1f" % (mean, spread))
sys.exit(0 if 20 < mean < 235 and spread > 8 else 1)
EOF
}

# ---- install: a staged install into a prefix of its own ----
stage=$work/stage
prefix=/opt/rovoza-test
DESTDIR=$stage cmake --install "$ROVOZA_BUILD" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }
root=$stage$prefix
missing=()
for entry in "${promised[@]}"; do
  path=${entry% *}
  [[ -e $root/$path || -L $root/$path ]] || missing+=("$path")
done
if ((${#missing[@]} == 0)); then pass install "all ${#promised[@]} README paths under DESTDIR$prefix"
else fail install "missing under DESTDIR$prefix: ${missing[*]}"; fi

# ---- capture: from an empty folder, no --data, no ROVOZA_DATA ----
mkdir -p "$work/elsewhere"
cd "$work/elsewhere"
if result=$(captured_frame_ok "$root/games/rovoza" "$work/elsewhere/frames"); then
  pass capture "installed rovoza found its data: $result"
else
  fail capture "no frame of the show: $(tail -n 3 "$work/elsewhere/frames.log" 2>/dev/null) $result"
fi
cp -a "$root" "$work/moved"
if result=$(captured_frame_ok "$work/moved/games/rovoza" "$work/elsewhere/moved"); then
  pass capture "a moved copy found its own data: $result"
else
  fail capture "the moved copy found no data: $(tail -n 3 "$work/elsewhere/moved.log")"
fi

# ---- not found: every place looked in is named ----
rm "$work/moved/share/games/rovoza/demo.dat"
rc=0
"$work/moved/games/rovoza" --capture "$work/elsewhere/none" --to 1 >"$work/notfound.log" 2>&1 || rc=$?
if [[ $rc == 1 ]] && grep -qF "demo.dat not found in $work/moved/share/games/rovoza; demo.dat and vell-misty_orchards.mp3 not found in the current directory ($work/elsewhere)" \
  "$work/notfound.log"; then
  pass "not found" "exit 1, both places named with what each lacks"
else
  fail "not found" "exit $rc: $(head -n 2 "$work/notfound.log")"
fi

# ---- version ----
versions=$("$root/games/rovoza" --version | cut -d' ' -f1-2; "$root/bin/rovoza-tool" --version; "$root/bin/rovoza-bake" --version)
expected=$(printf 'rovoza %s\nrovoza-tool %s\nrovoza-bake %s' "$version" "$version" "$version")
if [[ $versions == "$expected" ]]; then pass version "$version from all three programs"
else fail version "$(echo $versions) instead of $version"; fi

# ---- man: renders cleanly, and lists what --help lists ----
# Long and short options as they stand in a text: after a space, '[', ',', '|' or a line start.
options_in() { grep -oE '(^|[][ ,|(])--?[a-z][a-z-]*' | sed 's/^[][ ,|(]*//' | sort -u; }
section_of() { awk -v name="$1" '/^[A-Z]/ { on = ($0 == name) ; next } on'; }
for page in man6/rovoza.6 man1/rovoza-tool.1 man1/rovoza-bake.1; do
  name=$(basename "$page" | sed 's/\.[0-9]$//')
  file=$root/share/man/$page.gz
  if ! MANWIDTH=80 man --warnings -l "$file" >"$work/$name.txt" 2>"$work/$name.warnings" || [[ -s $work/$name.warnings ]]; then
    fail man "$name: $(head -n 3 "$work/$name.warnings")"
    continue
  fi
  sections=(NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES)
  [[ $name == rovoza ]] && sections+=(KEYS)
  [[ $name == rovoza-tool ]] && sections+=(COMMANDS)
  absent=()
  for s in "${sections[@]}"; do grep -qx "$s" "$work/$name.txt" || absent+=("$s"); done
  program=$root/bin/$name
  [[ $name == rovoza ]] && program=$root/games/rovoza
  help=$("$program" --help)
  man_options=$(section_of OPTIONS <"$work/$name.txt" | options_in)
  help_options=$(options_in <<<"$help")
  differ=$(diff <(echo "$man_options") <(echo "$help_options") | grep '^[<>]' | tr '\n' ' ' || true)
  if [[ $name == rovoza ]]; then
    # The SYNOPSIS holds the options of the README's usage lines.
    synopsis_options=$(section_of SYNOPSIS <"$work/$name.txt" | options_in)
    readme_options=$(grep -E '^    build/bin/rovoza .*\[' "$ROVOZA_SOURCE/README.md" | options_in)
    differ+=$(diff <(echo "$synopsis_options") <(echo "$readme_options") | sed -n 's/^\([<>]\) /SYNOPSIS \1 README /p' | tr '\n' ' ' || true)
  fi
  if [[ $name == rovoza-tool ]]; then
    man_commands=$(section_of COMMANDS <"$work/$name.txt" | sed -n 's/^       \([a-z]\+\).*/\1/p' | sort -u)
    help_commands=$(sed -n 's/^  \([a-z]\+\) .*/\1/p' <<<"$help" | sort -u)
    differ+=$(diff <(echo "$man_commands") <(echo "$help_commands") | grep '^[<>]' | tr '\n' ' ' || true)
  fi
  if ((${#absent[@]} == 0)) && [[ -z $differ ]]; then
    pass man "$name: no warnings, every section, $(echo $man_options | wc -w) options as --help"
  else
    fail man "$name: sections missing: ${absent[*]:-none}; man (<) and --help (>) differ: ${differ:-no}"
  fi
done

# ---- desktop entry and icons ----
if out=$(desktop-file-validate "$root/share/applications/rovoza.desktop" 2>&1) && [[ -z $out ]]; then
  pass desktop "rovoza.desktop validates"
else
  fail desktop "desktop-file-validate: $out"
fi
for icon in "$root"/share/icons/hicolor/*/apps/rovoza.png; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  got=$(ffprobe -v error -show_entries stream=width,height,pix_fmt -of csv=p=0:s=x "$icon")
  if [[ $got == "${size}xrgba" ]]; then pass desktop "icon $size, RGBA"
  else fail desktop "icon in $size is $got"; fi
done

# ---- bash completion: what the completion offers for a command line ending in WORD ----
completions() { # script word...
  PATH="$root/bin:$root/games:$PATH" bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1/share/bash-completion/completions/$2"
    shift 2
    COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
    complete_function=$(complete -p "$1" | sed "s/.*-F \([^ ]*\).*/\1/")
    "$complete_function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' completions "$root" "$@"
}
archive=$ROVOZA_FIXTURES/rar/rar202-comment-psw.rar
echo words >"$work/two words.txt"
"$root/bin/rovoza-tool" pack "$work/spaced.rar" "$work/two words.txt" >/dev/null
# Each case: completion script|the words of the command line, the last one being completed|what
# it offers, sorted.
# The commands and the rovoza options offered are those --help lists.
tool_commands=$("$root/bin/rovoza-tool" --help | sed -n 's/^  \([a-z][a-z-]*\)\( .*\)\{0,1\}$/\1/p' | sort | tr '\n' ' ')
show_options=$("$root/games/rovoza" --help | options_in | grep '^--' | tr '\n' ' ')
completion_cases=(
  "rovoza-tool|rovoza-tool||--help --version $tool_commands"
  "rovoza|rovoza|--|$show_options"
  "rovoza-tool|rovoza-tool|import|--|--focus --force --list --object --path --path-rate --scale --up "
  "rovoza-tool|rovoza-tool|import|--up||y z "
  "rovoza-tool|rovoza-tool|picture|in.png|out.jpg|-|--no-mask --quality "
  "rovoza-tool|rovoza-tool|scene|--|--as "
  "rovoza-tool|rovoza-tool|extract|-|--password --show-password -o "
  "rovoza-tool|rovoza-tool|extract|$archive||FILE1.TXT FILE2.TXT "
  "rovoza-tool|rovoza-tool|extract|--show-password|$archive|F|FILE1.TXT FILE2.TXT "
  "rovoza-tool|rovoza-tool|extract|$work/spaced.rar|t|two\\ words.txt "
  "rovoza-tool|rovoza-tool|unpack|--f|--force "
  "rovoza|rovoza|--ca|--capture "
  "rovoza|rovoza|--re|--rehearse --resolution "
)
for case in "${completion_cases[@]}"; do
  IFS='|' read -r -a fields <<<"$case"
  want=${fields[-1]}
  unset 'fields[-1]'
  got=$(completions "${fields[@]}" 2>&1)
  line="${fields[*]:1}"
  if [[ $got == "$want" ]]; then pass completion "'${line/$archive/ARCHIVE}' offers $want"
  else fail completion "'${line/$archive/ARCHIVE}' offers '$got', not '$want'"; fi
done

# ---- library: an outside program, against the installed files only ----
outside=$work/outside
mkdir -p "$outside"
cat >"$outside/lister.cpp" <<'EOF'
// Lists an archive and prints one member, decrypted: rar-lister ARCHIVE MEMBER PASSWORD
#include <rovoza/rar.h>
#include <cstdio>
int main(int argc, char** argv) {
    RarArchive archive;
    if (argc != 4 || rarOpenFile(archive, argv[1]) != RarStatus::Ok) return 1;
    for (const RarMember& m : archive.members) std::printf("%s %llu\n", m.name.c_str(), (unsigned long long)m.unpSize);
    std::vector<unsigned char> bytes;
    int index = rarFindMember(archive, argv[2]);
    if (index < 0 || rarExtract(archive, size_t(index), argv[3], bytes) != RarStatus::Ok) return 1;
    return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() ? 0 : 1;
}
EOF
cat >"$outside/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.20)
project(outside CXX)
set(CMAKE_CXX_STANDARD 17)
find_package(rovoza-rar 0.1 REQUIRED)
add_executable(lister-shared lister.cpp)
target_link_libraries(lister-shared PRIVATE rovoza::rar)
add_executable(lister-static lister.cpp)
target_link_libraries(lister-static PRIVATE rovoza::rar-static)
EOF
expected_listing=$(printf 'FILE1.TXT 7\nFILE2.TXT 7\nfile2\r')
libdir=$(dirname "$(find "$root" -name librovoza-rar.so -print -quit)")
runs_lister() { # program [library path]
  local out
  out=$(LD_LIBRARY_PATH=${2:-} "$1" "$archive" FILE2.TXT password) && [[ $out == "$expected_listing" ]]
}
export PKG_CONFIG_PATH=$libdir/pkgconfig PKG_CONFIG_SYSROOT_DIR=$stage
if c++ -std=c++17 -o "$outside/lister-pc" "$outside/lister.cpp" $(pkg-config --cflags --libs rovoza-rar) \
  2>"$work/pc.log" && runs_lister "$outside/lister-pc" "$libdir" &&
  readelf -d "$outside/lister-pc" | grep -q 'NEEDED.*\[librovoza-rar\.so\.0\]'; then
  pass library "pkg-config: built, needs librovoza-rar.so.0, lists and decrypts FILE2.TXT"
else
  fail library "pkg-config build: $(head -n 3 "$work/pc.log")"
fi
if cmake -S "$outside" -B "$outside/build" -DCMAKE_PREFIX_PATH="$root" >"$work/fp.log" 2>&1 &&
  cmake --build "$outside/build" >>"$work/fp.log" 2>&1 &&
  runs_lister "$outside/build/lister-shared" "$libdir" && runs_lister "$outside/build/lister-static" &&
  ! readelf -d "$outside/build/lister-static" | grep -q 'librovoza-rar'; then
  pass library "find_package: rovoza::rar and rovoza::rar-static built, list and decrypt"
else
  fail library "find_package build: $(grep -m 3 -iE 'error|fail' "$work/fp.log")"
fi
soname=$(readelf -d "$libdir/librovoza-rar.so" | sed -n 's/.*SONAME.*\[\(.*\)\]/\1/p')
exported=$(nm -D --defined-only -C "$libdir/librovoza-rar.so" | awk '$2 ~ /[TDBR]/ { $1 = $2 = ""; print }')
inside=$(grep -v '^ *rar[A-Z]' <<<"$exported" || true)
if [[ $soname == librovoza-rar.so.0 && -z $inside ]]; then
  pass library "SONAME $soname, exports $(wc -l <<<"$exported") rar* symbols and nothing else"
else
  fail library "SONAME '$soname'; exported besides rar.h: $(head -n 3 <<<"$inside")"
fi

# ---- package: CPack as make package runs it ----
packages=$work/packages
if (cd "$ROVOZA_BUILD" && cpack -G DEB -B "$packages") >"$work/cpack.log" 2>&1; then
  deb=$packages/rovoza_${version}_amd64.deb
  contents=$work/contents
  for d in "$packages"/*.deb; do dpkg-deb --contents "$d" | awk '{ print $6 }' | sed 's|^\./usr/||'; done >"$contents"
  missing=()
  for entry in "${promised[@]}"; do grep -qxF "${entry% *}" "$contents" || missing+=("${entry% *}"); done
  names=$(for d in "$packages"/*.deb; do basename "$d"; done | tr '\n' ' ')
  if [[ -f $deb ]] && ((${#missing[@]} == 0)); then pass package "$names hold all ${#promised[@]} README paths"
  else fail package "$names; missing: ${missing[*]}"; fi
  pc_prefix=$(dpkg-deb --fsys-tarfile "$packages/librovoza-rar-dev_${version}_amd64.deb" |
    tar -xO --wildcards './usr/lib/*/pkgconfig/rovoza-rar.pc' | sed -n 's/^prefix=//p')
  if [[ $pc_prefix == /usr ]]; then pass package "rovoza-rar.pc names the prefix /usr"
  else fail package "rovoza-rar.pc names the prefix '$pc_prefix'"; fi
  depends=$(dpkg-deb -f "$deb" Depends)
  if grep -q 'libsdl2' <<<"$depends" && grep -q 'libmpg123' <<<"$depends"; then pass package "Depends: $depends"
  else fail package "Depends not computed from the binaries: $depends"; fi
  # Files the programs open by name (the baker's fonts) come from packages dpkg-shlibdeps cannot
  # see: each one's package must be a dependency, or rovoza-bake fails on a fresh machine.
  owners=$(for program in "$root/games/rovoza" "$root/bin/rovoza-tool" "$root/bin/rovoza-bake"; do
    grep -aoE '/usr/share/fonts/[[:alnum:]/._-]+' "$program" || true
  done | sort -u | xargs -r dpkg -S 2>&1 | sed 's/:.*//' | sort -u | tr '\n' ' ')
  undeclared=$(for owner in $owners; do grep -qE "(^|, )$owner( |,|$)" <<<"$depends" || echo -n "$owner "; done)
  if [[ -n $owners && -z $undeclared ]]; then pass package "the fonts the baker opens: Depends holds $owners"
  else fail package "the fonts the baker opens come from '${owners:-no package}'; not in Depends: $undeclared"; fi
  # A video capture runs ffmpeg; PNG frames and the show do not need it.
  recommends=$(dpkg-deb -f "$deb" Recommends)
  if grep -qw ffmpeg <<<"$recommends"; then pass package "Recommends: $recommends"
  else fail package "ffmpeg (--capture OUT.mp4) not recommended: '$recommends'"; fi

  if lintian --fail-on error,warning "$packages"/*.deb >"$work/lintian.log" 2>&1; then
    pass lintian "no error or warning ($(grep -c . "$work/lintian.log" || true) other notes)"
  else
    fail lintian "$(grep -E '^[EW]:' "$work/lintian.log" | head -n 5 | tr '\n' ' ')"
  fi

  unpacked=$work/unpacked
  dpkg -x "$deb" "$unpacked"
  if result=$(captured_frame_ok "$unpacked/usr/games/rovoza" "$work/elsewhere/unpacked"); then
    pass unpacked "dpkg -x, then usr/games/rovoza found its data: $result"
  else
    fail unpacked "no frame: $(tail -n 3 "$work/elsewhere/unpacked.log")"
  fi
else
  fail package "cpack: $(tail -n 5 "$work/cpack.log")"
fi

report
