# The rehearsal's working controls under Xvfb, driven by real keys: the panel docked below the
# picture (the picture region equals a capture of the same frame), beat and bar steps, the
# go-to box, bookmarks, hover tips, a loop that replays with the music, half speed taking twice the wall
# time, a picture size switched in the running process, and a quiet standard output.
source "$(dirname "$0")/lib/common.bash"
start_xvfb 1280x1024
make_rehearsal_folder 30
cd "$WORK"
printf '# controls\nchangescene 18 : 0\nchangescene 7 : 1.5\nchangescene 18 : 4\n+createobject 1 : title.jpg - 0\npicdisplay 1 : 0 : 30\npicsize 1 : 0 : 30 / 0.15 - 0.15\n' >rh/timing.txt

# The rehearsal's picture (shot now) against a capture of the same frame from the packed folder:
# the panel covers none of it. $1: seconds, $2: WxH.
same_as_capture() {
  local at=$1 size=$2
  shot "paused-$size.rgb" "$size"
  [[ -d cmp ]] || { mkdir cmp && "$ROVOZA_BIN/rovoza-tool" pack cmp/demo.dat rh/*.bla rh/*.jpg rh/timing.txt \
    --password "$SHOW_PASSWORD" >/dev/null && cp rh/"$SHOW_SOUNDTRACK" cmp/; }
  "$ROVOZA" --data cmp --capture "cap-$size" --from "$at" --to "$(awk -v t="$at" 'BEGIN { print t + 0.02 }')" \
    --fps 30 --resolution "$size" >/dev/null 2>cap.log || fail "capture failed: $(cat cap.log)"
  ffmpeg -nostdin -v error -y -i "cap-$size/frame-000000.png" -f rawvideo -pix_fmt rgb24 "cap-$size.rgb"
  /usr/bin/python3 - "paused-$size.rgb" "cap-$size.rgb" "$size" <<'PY' || fail "the rehearsal's $size picture differs from a capture of the frame"
import sys
a, b = (open(f, 'rb').read() for f in sys.argv[1:3])
w, h = map(int, sys.argv[3].split('x'))
assert len(a) == len(b) == w * h * 3, (len(a), len(b))
diff = sum(abs(x - y) for x, y in zip(a, b)) / len(a)
big = sum(1 for x, y in zip(a, b) if abs(x - y) > 8)
off = [i // 3 for i, (x, y) in enumerate(zip(a, b)) if abs(x - y) > 8]
where = f", rows {min(off) // w}-{max(off) // w}, columns {min(p % w for p in off)}-{max(p % w for p in off)}" if off else ""
print(f"{sys.argv[3]} picture vs capture: mean difference {diff:.3f} levels, {big} values off by more than 8{where}")
sys.exit(0 if diff < 0.5 and big < 100 else 1)
PY
}
reports=0
# Seconds between the N-th and the next line matching a pattern, by the clock of this script.
stamp() { date +%s.%N; }

"$ROVOZA" --rehearse rh --batch --resolution 640x480 --bpm 120 >rh.out 2>rh.log &
pid=$!
win=$(wait_window rovoza2)
reports=1
wait_line '^rehearse: [0-9.]+ s scene' 1 >/dev/null
geometry=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}')
[[ $geometry == 640x780 ]] || fail "the window is $geometry, not the 640x480 picture with the 300-row panel below"

press "$win" space
wait_line '^rehearse: paused at' >/dev/null
# Steps: a frame, beats and bars (120 BPM: a beat is 0.5 s, a bar 2 s), from 5.00 s.
jump "5.00 s scene 18" g 5 Return
jump "5.03 s scene 18" period
jump "5.00 s scene 18" comma
jump "5.50 s scene 18" bracketright
jump "6.00 s scene 18" shift+bracketright
jump "5.50 s scene 18" bracketleft
jump "4.00 s scene 18" shift+bracketleft
# The go-to box: a bar, then minutes and seconds; a wrong entry is said and goes nowhere.
jump "6.00 s scene 18" g b a r space 4 Return
jump "12.50 s scene 18" g 0 shift+semicolon 1 2 period 5 Return
press "$win" g x y Return
wait_line 'go to: cannot read "xy"' >/dev/null
# Bookmarks: M at the playhead, N goes to the next one.
press "$win" m
wait_line '^rehearse: bookmark at 12.50 s' >/dev/null
jump "0.00 s scene 18" Home
jump "12.50 s scene 18" n
press "$win" Next
wait_line '^rehearse: no scene change after' >/dev/null

# The panel covers nothing: the paused picture equals a capture of the same frame.
same_as_capture 12.5 640x480

# Hover by the mouse's motion alone: a picture bar's tip opens beside it, and closes when the
# mouse leaves the window. Compared below the music's row (the readouts fade what was said, and
# the waveform may still be read when the first shot is taken).
xdotool mousemove 1000 1000; sleep 1; shot hover0.rgb 640x780
bar=$(/usr/bin/python3 - hover0.rgb <<'PY'
import sys
img = open(sys.argv[1], 'rb').read()
hits = [(x, y) for y in range(540, 780) for x in range(140, 640)
        if img[(y * 640 + x) * 3:(y * 640 + x) * 3 + 3] == bytes((230, 180, 60))]
print(f"{sum(x for x, _ in hits) // len(hits)} {sum(y for _, y in hits) // len(hits)}" if hits else "")
PY
)
[[ -n $bar ]] || fail "no picture bar in the panel"
read -r bx by <<<"$bar"
xdotool mousemove "$bx" "$by"; sleep 1; shot hover1.rgb 640x780
xdotool mousemove 1000 1000; sleep 1; shot hover2.rgb 640x780
/usr/bin/python3 - hover0.rgb hover1.rgb hover2.rgb <<'PY' || fail "the bar's tip did not open on hover, or stayed"
import sys
before, over, after = (open(f, 'rb').read()[568 * 640 * 3:] for f in sys.argv[1:4])
opened = sum(1 for x, y in zip(before, over) if x != y)
stayed = sum(1 for x, y in zip(before, after) if x != y)
print(f"hover tip: {opened} values changed over the bar, {stayed} after leaving")
sys.exit(0 if opened > 2000 and stayed == 0 else 1)
PY

# A loop from A to B replays with the music; at half speed one round takes twice the wall time.
jump "8.00 s scene 18" g 8 Return
press "$win" a
jump "10.00 s scene 18" g 1 0 Return
press "$win" b
wait_line '^rehearse: loop 8.00 s to 10.00 s' >/dev/null
press "$win" space
wait_line '^rehearse: loop back to 8.00 s' 1 >/dev/null; t1=$(stamp)
wait_line '^rehearse: loop back to 8.00 s' 2 >/dev/null; t2=$(stamp)
press "$win" s
wait_line '^rehearse: speed 1/2x \(music muted\)' >/dev/null
loops=$(grep -c 'loop back to 8.00 s' rh.log)
wait_line '^rehearse: loop back to 8.00 s' $((loops + 1)) >/dev/null; t3=$(stamp)
wait_line '^rehearse: loop back to 8.00 s' $((loops + 2)) >/dev/null; t4=$(stamp)
ratio=$(awk -v a="$t1" -v b="$t2" -v c="$t3" -v d="$t4" 'BEGIN { printf "%.2f", (d - c) / (b - a) }')
echo "loop round at 1x: $(awk -v a="$t1" -v b="$t2" 'BEGIN { printf "%.2f", b - a }') s, at 1/2x: ratio $ratio"
awk -v r="$ratio" 'BEGIN { exit !(r > 1.5 && r < 2.7) }' || fail "half speed took $ratio times the wall time of full speed"
press "$win" s s shift+l
wait_line '^rehearse: loop cleared' >/dev/null

# Another picture size without restarting: the window grows, the show goes on.
press "$win" F2
wait_line '^rehearse: picture 800x600' >/dev/null
sleep 1
geometry=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}')
[[ $geometry == 800x900 ]] || fail "after F2 the window is $geometry, not 800x900"
press "$win" space
wait_line '^rehearse: paused at' 2 >/dev/null
reports=$(grep -cE '^rehearse: [0-9.]+ s scene' rh.log)
jump "12.50 s scene 18" g 1 2 period 5 Return
sleep 0.5
same_as_capture 12.5 800x600
press "$win" Escape
rc=0; wait $pid || rc=$?
[[ $rc == 0 ]] || fail "Escape ended the rehearsal with $rc"
[[ ! -s rh.out ]] || fail "the rehearsal printed on standard output: $(head -3 rh.out)"
echo "ok: docked panel, steps, go-to, bookmarks, loop, half speed, picture size, quiet output"
