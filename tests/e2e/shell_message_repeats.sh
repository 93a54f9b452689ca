# A timing script with many bad lines, shown live: a few boxes of that kind, then one summary,
# and the show starts; not one box per line.
source "$(dirname "$0")/lib/common.bash"
start_xvfb 1024x768
make_data_dir "$WORK/data" 30
{ printf 'changescene 18 : 0\n'; for i in $(seq 40); do printf 'bogus line %d\n' "$i"; done; } \
  >"$WORK/members/timing.txt"
"$ROVOZA_BIN/rovoza-tool" pack "$WORK/data/demo.dat" "$WORK"/members/* --password "$SHOW_PASSWORD" --no-check >/dev/null

"$ROVOZA" --data "$WORK/data" --resolution 640x480 --windowed >"$WORK/live.log" 2>&1 &
pid=$!
# Answers every box as it comes; done once no further box has come for 8 s.
box=$(wait_window qv2ooo)
boxes=0 idle=0
while ((idle < 40)); do
  if [[ -n $box ]]; then
    boxes=$((boxes + 1))
    ((boxes <= 10)) || fail "more than 10 boxes for 40 bad lines"
    press "$box" Return
    # The same box must not be counted twice: wait until it has gone.
    for _ in $(seq 50); do
      xdotool search --onlyvisible --name '^qv2ooo$' 2>/dev/null | grep -qx "$box" || break
      sleep 0.2
    done
    idle=0
  else
    idle=$((idle + 1))
    sleep 0.2
  fi
  box=$(xdotool search --onlyvisible --name '^qv2ooo$' 2>/dev/null | head -n 1 || true)
done
[[ $boxes == 4 ]] || fail "$boxes boxes instead of 3 and a summary"
win=$(wait_window rovoza2)
press "$win" Escape
rc=0; wait $pid || rc=$?
[[ $rc == 0 ]] || fail "exit code $rc after the boxes and Escape"
echo "ok: 40 bad script lines gave 3 boxes and a summary"
