# Rehearsal over a folder of unpacked members, driven by real key presses under Xvfb: jumps and
# the scene they land in, a title moved by editing timing.txt while the show runs, a pause that
# holds the frame, and a broken script line reported while the last good script plays on.
source "$(dirname "$0")/lib/common.bash"
start_xvfb 1280x1100
make_rehearsal_folder 30
cd "$WORK"
script() { # $1: the title's place "X / Y"
  printf '# rehearsal\nchangescene 18 : 0\nchangescene 7 : 1.5\nchangescene 18 : 20\n+createobject 1 : title.jpg - 0\n+picpos 1 : %s\npicdisplay 1 : 0 : 60\npicsize 1 : 0 : 60 / 0.15 - 0.15\n' "$1"
}
script "-0.3 / -0.1" >rh/timing.txt

reports=0

"$ROVOZA" --rehearse rh --batch --resolution 1024x768 >rh.out 2>rh.log &
pid=$!
win=$(wait_window rovoza2)
reports=1
wait_line '^rehearse: [0-9.]+ s scene' 1 >/dev/null
geometry=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}')
# The panel lies below the picture: the window is the picture and 300 rows more.
[[ $geometry == 1024x1068 ]] || fail "the rehearsal window is $geometry, not 1024x1068"

press "$win" Tab space
wait_line '^rehearse: paused at' >/dev/null
jump "0.00 s scene 18" Home
jump "1.00 s scene 18" Right
jump "2.00 s scene 7" Right
jump "12.00 s scene 7" shift+Right
jump "11.00 s scene 7" Left
jump "20.03 s scene 18" Next
jump "1.53 s scene 7" Prior
jump "0.00 s scene 18" Prior       # just after a change: the one before it
jump "1.53 s scene 7" Next

# Paused: the frame holds.
shot a.rgb 1024x768; sleep 1; shot a2.rgb 1024x768
cmp -s a.rgb a2.rgb || fail "the paused frame changed within a second"

# Moving the title in timing.txt reloads it in the running process and moves it on screen;
# moving it back gives the same frame again.
script "0.2 / 0.1" >rh/timing.txt
wait_line '^rehearse: reloaded timing.txt' 1 >/dev/null
reports=$((reports + 1)); wait_line '^rehearse: [0-9.]+ s scene' "$reports" >/dev/null
sleep 0.5; shot b.rgb 1024x768
cmp -s a.rgb b.rgb && fail "the frame did not change when the title moved"
script "-0.3 / -0.1" >rh/timing.txt
wait_line '^rehearse: reloaded timing.txt' 2 >/dev/null
reports=$((reports + 1)); wait_line '^rehearse: [0-9.]+ s scene' "$reports" >/dev/null
sleep 0.5; shot c.rgb 1024x768
cmp -s a.rgb c.rgb || fail "moving the title back did not give the first frame again"
kill -0 "$pid" || fail "the rehearsal is gone after the reloads"

# A broken line is reported with its line number; the last good script plays on.
{ script "0.2 / 0.1"; echo "picdisplya 1 : 0 : 5"; } >rh/timing.txt
line=$(wait_line 'timing.txt:9: error: unknown keyword "picdisplya"')
wait_line 'timing.txt not taken' >/dev/null
sleep 0.5; shot d.rgb 1024x768
cmp -s a.rgb d.rgb || fail "a broken script changed the frame"
press "$win" space
wait_line '^rehearse: playing at' >/dev/null
sleep 1.5
press "$win" space
paused=$(wait_line '^rehearse: paused at' 2 | awk '{print $4}')
awk -v t="$paused" 'BEGIN { exit !(t > 2.0) }' || fail "the show did not go on after the broken script: paused at $paused"
jump "0.00 s scene 18" Home
jump "10.00 s scene 7" shift+Right
# A scene file saved again is read again with the others; the show goes on at the same moment.
touch rh/krip.bla
wait_line '^rehearse: reloaded scenes' >/dev/null
reports=$((reports + 1))
line2=$(wait_line '^rehearse: [0-9.]+ s scene' "$reports")
[[ $line2 == "rehearse: 10.00 s scene 7" ]] || fail "after reloading the scenes: '$line2'"
press "$win" Escape
rc=0; wait $pid || rc=$?
[[ $rc == 0 ]] || fail "Escape ended the rehearsal with $rc"
echo "ok: jumps, pause, live reload of timing.txt, broken line reported: $line"
