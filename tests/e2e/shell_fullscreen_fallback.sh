# A resolution the display cannot switch to asks the fallback question; Yes continues in a
# window, No shows "closing" and ends.
source "$(dirname "$0")/lib/common.bash"
start_xvfb 1024x768          # this screen offers 1024x768 only, so 800x600 cannot be set
make_data_dir "$WORK/data" 30
cd "$WORK"

"$ROVOZA" --data data --resolution 800x600 >"$WORK/yes.log" 2>&1 &
pid=$!
box=$(wait_window qv2001)
press "$box" Return          # Yes is the default button
win=$(wait_window rovoza2)
sleep 1
geometry=$(xdotool getwindowgeometry "$win" | awk '/Geometry/ {print $2}')
[[ $geometry == 800x600 ]] || fail "the windowed show is $geometry, not 800x600"
press "$win" Escape
rc=0; wait $pid || rc=$?
[[ $rc == 0 ]] || fail "exit code $rc after Yes and Escape"

"$ROVOZA" --data data --resolution 800x600 >"$WORK/no.log" 2>&1 &
pid=$!
box=$(wait_window qv2001)
press "$box" Escape          # Escape answers No
box=$(wait_window ERROR)
press "$box" Return           # the "closing" box
rc=0; wait $pid || rc=$?
[[ $rc == 0 ]] || fail "exit code $rc after No"
xdotool search --name '^rovoza2$' >/dev/null 2>&1 && fail "a show window exists after No"
echo "ok: fallback question, Yes windowed at 800x600, No closes"
