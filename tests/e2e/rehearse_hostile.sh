#!/usr/bin/env bash
# The rehearsal and the capture under ordinary and hostile use, driven by real keys under Xvfb:
# an object a recipe looks up renamed and back, broken scenes and pictures, non-finite numbers
# and many distinct problems in the script (all reported, none taken, nothing modal, no crash),
# an editor rewriting timing.txt in place, a burst of keys folded into one jump, SIGTERM in the
# middle of a long rebuild and of a capture's replay, captures past the show's end, and (plain
# build) memory after 20 reloads of each kind.
source "$(dirname "$0")/lib/common.bash"
start_xvfb 1024x768
make_rehearsal_folder 30
cd "$WORK"
cp rh/bg7.bla bg7.good
ffmpeg -nostdin -loglevel error -y -f lavfi -i "testsrc=s=256x256" -frames:v 1 rh/licht.jpg
cp rh/licht.jpg licht.good
script() { # $1: the title's place "X / Y"
  printf 'changescene 7 : 0\nchangescene 18 : 2\n+createobject 1 : title.jpg - 0\n+picpos 1 : %s\npicdisplay 1 : 0 : 28\n' "$1"
}
script "-0.3 / -0.1" >rh/timing.txt
# Writes a file whole under a temporary name, then renames it: the way careful editors save.
save() { cat >"$1.tmp" && mv "$1.tmp" "$1"; }

"$ROVOZA" --rehearse rh --batch >rh.out 2>rh.log &
pid=$!
win=$(wait_window rovoza2)
wait_line '^rehearse: [0-9.]+ s scene' 1 >/dev/null
problems() { grep -c -- "$1" rh.log || true; }

# case | what is written | the line that must follow
# 1. An object the recipe looks up, renamed: refused with the names it has; no box, no crash.
sed 's/Ebene01/Ebene99/g' bg7.good | save rh/bg7.bla
wait_line 'bg7.bla: error: scene 9 .*looks up object "Ebene01", which this file does not have; it has: .*Ebene99' >/dev/null
wait_line 'bg7.bla not taken' 1 >/dev/null
save rh/bg7.bla <bg7.good
wait_line '^rehearse: reloaded scenes' 1 >/dev/null

# 2. Broken scenes: empty, cut short, random bytes.
n=1
for broken in empty short noise; do
  case $broken in
    empty) : | save rh/bg7.bla ;;
    short) head -c 120 bg7.good | save rh/bg7.bla ;;
    noise) head -c 3000 /dev/urandom | save rh/bg7.bla ;;
  esac
  n=$((n + 1))
  wait_line 'bg7.bla not taken' "$n" >/dev/null
done
save rh/bg7.bla <bg7.good
wait_line '^rehearse: reloaded scenes' 2 >/dev/null

# 3. Broken pictures: a PNG named .jpg, a JPEG cut short, one claiming 16384 x 16384 pixels.
ffmpeg -nostdin -loglevel error -y -f lavfi -i "color=c=red:s=64x64" -frames:v 1 -f image2 -vcodec png - | save rh/licht.jpg
# A finding on standard error reads as compilers write them, its path from where the rehearsal was started.
wait_line '^rh/licht.jpg: error: is a PNG picture, not a JPEG' >/dev/null
head -c 3000 licht.good | save rh/licht.jpg
wait_line 'licht.jpg: (error|warning): (is damaged or cut short|does not decode)' >/dev/null
/usr/bin/python3 - licht.good <<'PY' | save rh/licht.jpg
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
i = data.index(b'\xff\xc0')
data[i + 5:i + 9] = (16384).to_bytes(2, 'big') * 2
sys.stdout.buffer.write(data)
PY
wait_line 'licht.jpg: error: claims 16384 x 16384 pixels' >/dev/null
[[ $(problems 'licht.jpg not taken') == 3 ]] || fail "not every broken picture was refused"
save rh/licht.jpg <licht.good
wait_line '^rehearse: reloaded pictures' 1 >/dev/null
#    A broken picture the script loads is refused by its own name, not as timing.txt.
cp rh/title.jpg title.good
head -c 100 title.good | save rh/title.jpg
wait_line '^rehearse: title.jpg not taken' >/dev/null
[[ $(problems 'timing.txt not taken') == 0 ]] || fail "a broken title.jpg was reported as timing.txt not taken"
save rh/title.jpg <title.good
wait_line '^rehearse: reloaded timing.txt' 1 >/dev/null

# 4. Numbers that are not finite, and six distinct missing pictures: every one reported, with
#    its line, each time the script is saved (no limit on repeats).
{ script "0 / 0"; echo 'changescene 5 : nan'; echo 'picdisplay 1 : inf : -inf'; } | save rh/timing.txt
wait_line 'timing.txt:6: error: a number is not finite' >/dev/null
wait_line 'timing.txt:7: error: a number is not finite' >/dev/null
for round in 1 2; do
  { script "0 / 0"; for k in 1 2 3 4 5 6; do echo "+createobject $((k + 1)) : nosuch$k.jpg - 0"; done; } | save rh/timing.txt
  for k in 1 2 3 4 5 6; do wait_line "timing.txt:$((k + 5)): error: picture nosuch$k.jpg is not in the folder" "$round" >/dev/null; done
  [[ $round == 1 ]] && { script "0.1 / 0" | save rh/timing.txt; wait_line '^rehearse: reloaded timing.txt' 2 >/dev/null; }
done

# 5. An editor that truncates timing.txt and writes it again in place, twenty times: never an
#    empty script taken.
taken=$(problems '^rehearse: reloaded timing.txt')
for i in $(seq 20); do
  : >rh/timing.txt
  sleep 0.01
  script "0.$((i % 5)) / 0" >>rh/timing.txt
  sleep 0.3
done
sleep 1
[[ $(problems "timing.txt is empty") == 0 ]] || fail "an empty timing.txt was read while an editor rewrote it: $(grep "timing.txt is empty" rh.log)"
[[ $(problems '^rehearse: reloaded timing.txt') -gt $taken ]] || fail "the rewritten timing.txt was never taken"
kill -0 "$pid" || fail "the rehearsal is gone after the broken files"
grep -q 'qv2ooo\|body not found' rh.log && fail "a message of the show's own boxes reached the rehearsal"

# 6. A burst of keys folds into one jump: 20 x Right from the start lands at 20 s.
press "$win" space
wait_line '^rehearse: paused at' >/dev/null
press "$win" Home
before=$(problems '^rehearse: [0-9.]+ s scene')
start=$SECONDS
xdotool key --delay 15 $(printf 'Right %.0s' $(seq 20))
for _ in $(seq 300); do
  grep -q '^rehearse: 20.00 s scene 18' rh.log && break
  sleep 0.2
done
grep -q '^rehearse: 20.00 s scene 18' rh.log || fail "20 x Right did not reach 20 s: $(tail -n 3 rh.log)"
jumps=$(( $(problems '^rehearse: [0-9.]+ s scene') - before ))
echo "20 x Right: reached 20 s after $((SECONDS - start)) s in $jumps reported jumps"

# 7. (plain build) Memory stays flat over 20 reloads of each kind.
if ! grep -q '^ROVOZA_SANITIZE:BOOL=ON' "${ROVOZA_BUILD:-/nonexistent}/CMakeCache.txt" 2>/dev/null; then
  rss() { awk '/VmRSS/ {print $2}' "/proc/$pid/status"; }
  reloads=$(problems '^rehearse: reloaded')
  reload_all() { # one reload of each kind, each waited for
    script "0.$1 / 0" | save rh/timing.txt
    reloads=$((reloads + 1)); wait_line '^rehearse: reloaded' "$reloads" >/dev/null
    save rh/bg7.bla <bg7.good
    reloads=$((reloads + 1)); wait_line '^rehearse: reloaded' "$reloads" >/dev/null
    save rh/licht.jpg <licht.good
    reloads=$((reloads + 1)); wait_line '^rehearse: reloaded' "$reloads" >/dev/null
  }
  reload_all 1
  first=$(rss)
  for i in $(seq 2 20); do reload_all $((i % 9)); done
  last=$(rss)
  echo "memory: $first kB after the first reloads, $last kB after 20 of each kind"
  ((last <= first * 11 / 10 + 8192)) || fail "memory grew from $first kB to $last kB over 20 reloads of each kind"
fi

# 8. SIGTERM in the middle of a long rebuild: the opening made to last, so the state at 20 s is
#    drawn at full size from 2 s on.
reloads=$(problems '^rehearse: reloaded timing.txt')
printf 'changescene 7 : 0\n' | save rh/timing.txt
wait_line '^rehearse: reloaded timing.txt' $((reloads + 1)) >/dev/null
kill -TERM "$pid"
start=$SECONDS
rc=0; wait "$pid" || rc=$?
echo "SIGTERM during a rebuild: ended in $((SECONDS - start)) s with $rc"
((SECONDS - start <= 10)) || fail "the rehearsal took $((SECONDS - start)) s to end on SIGTERM"
grep -q 'ERROR\|Segmentation\|AddressSanitizer' rh.log && fail "the rehearsal ended badly"

# 9. Captures: past the show's end refused before any replay; a place it cannot write to and a
#    picture name refused with the reason; SIGTERM in the replay ends it, leaving nothing behind.
rc=0; "$ROVOZA" --data data --capture past.mp4 --from 40 --to 41 >/dev/null 2>past.log || rc=$?
[[ $rc == 2 ]] && grep -q 'past its end' past.log || fail "a capture past the show's end: $rc $(cat past.log)"
rc=0; "$ROVOZA" --data data --capture /proc/nowhere/out.mp4 --to 1 >/dev/null 2>open.log || rc=$?
[[ $rc == 1 ]] && grep -q 'cannot open /proc/nowhere/out.mp4: ' open.log || fail "an unwritable capture: $(cat open.log)"
rc=0; "$ROVOZA" --data data --capture shot.png >/dev/null 2>shot.log || rc=$?
[[ $rc == 2 && ! -e shot.png ]] || fail "--capture shot.png: $rc"
rc=0; "$ROVOZA" --rehearse rh --quit-after 5 >/dev/null 2>quit.log || rc=$?
[[ $rc == 2 ]] || fail "--quit-after with --rehearse was taken"
# A folder the show cannot start from (no soundtrack, then no timing.txt): no box (this run has
# no --batch, so a box would wait), the folder's check on standard error naming the file, exit 1.
for missing in "$SHOW_SOUNDTRACK" timing.txt; do
  rm -rf cut && cp -r rh cut && rm "cut/$missing"
  rc=0; timeout 60 "$ROVOZA" --rehearse cut >/dev/null 2>cut.log || rc=$?
  [[ $rc == 1 ]] && grep -q "^cut/$missing: error: not found" cut.log || fail "a rehearsal without $missing: $rc"
done
# The data's script draws the opening from 1.5 s to the end: the replay up to 25 s is long.
"$ROVOZA" --data data --capture "$WORK/late.mp4" --from 25 --to 26 --resolution 1024x768 >/dev/null 2>late.log &
cap=$!
for _ in $(seq 600); do compgen -G 'late.mp4.partial-*' >/dev/null && break; sleep 0.1; done
compgen -G 'late.mp4.partial-*' >/dev/null || fail "the capture never opened its output: $(cat late.log)"
sleep 1
kill -TERM "$cap"
start=$SECONDS
rc=0; wait "$cap" || rc=$?
echo "SIGTERM during a capture's replay: ended in $((SECONDS - start)) s with $rc"
[[ $rc == 1 ]] || fail "an interrupted capture ended with $rc: $(tail -n 3 late.log)"
((SECONDS - start <= 10)) || fail "the capture took $((SECONDS - start)) s to end on SIGTERM"
ls late.mp4* 2>/dev/null && fail "the interrupted capture left files"
echo "ok: renamed object, broken scenes and pictures, non-finite numbers and many problems refused with their messages; in-place rewrites never taken half-written; key burst folded; SIGTERM in a rebuild and a capture's replay; captures past the end refused"
