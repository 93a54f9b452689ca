# The start dialog and the running show's keys, driven by real key presses under Xvfb.
source "$(dirname "$0")/lib/common.bash"
start_xvfb 640x480
make_data_dir "$WORK/data" 30
cd "$WORK"

# Escape in the dialog ends the program with code 0 before any show window exists.
"$ROVOZA" --data data >"$WORK/esc.log" 2>&1 &
pid=$!
box=$(wait_window gROOVYB0X)
press "$box" Escape
rc=0; wait $pid || rc=$?
[[ $rc == 0 ]] || fail "Escape in the dialog gave exit code $rc"
grep -q . "$WORK/esc.log" && fail "Escape in the dialog printed: $(cat "$WORK/esc.log")"

# Enter starts at 640x480 (full-screen: this screen offers the mode); Escape ends with 0.
"$ROVOZA" --data data >"$WORK/run.log" 2>&1 &
pid=$!
box=$(wait_window gROOVYB0X)
press "$box" Return
win=$(wait_window rovoza2)
sleep 1
geometry=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}')
[[ $geometry == 640x480 ]] || fail "the show window is $geometry, not 640x480"
press "$win" c r Escape
rc=0; wait $pid || rc=$?
[[ $rc == 0 ]] || fail "Escape during the show gave exit code $rc"

# Key 1 then Escape shows the statistics at exit (batch: as a line on standard error).
"$ROVOZA" --data data --batch --resolution 640x480 --windowed >"$WORK/stats.log" 2>&1 &
pid=$!
win=$(wait_window rovoza2)
sleep 1
press "$win" 1 Escape
rc=0; wait $pid || rc=$?
[[ $rc == 0 ]] || fail "exit code $rc after key 1 and Escape"
frames=$(sed -n 's/.* \([0-9][0-9]*\) frames .*/\1/p' "$WORK/stats.log")
grep -q '^qv2ooo: compiled: ' "$WORK/stats.log" || fail "no statistics line: $(cat "$WORK/stats.log")"
[[ -n $frames && $frames -gt 0 ]] || fail "frame count '$frames' in: $(cat "$WORK/stats.log")"
echo "ok: dialog, Escape, Enter at 640x480, statistics with $frames frames"
