# Every way out of a full-screen start gives the desktop its display mode back: the start-up
# failures that end the process while the show's window is up switch the screen back to the
# mode it had before, as the normal exit does.
source "$(dirname "$0")/lib/common.bash"
start_xvfb 1024x768
# Xvfb offers its screen size only; a second mode lets the show really switch the display.
xrandr --newmode 640x480_show 25.175 640 656 752 800 480 490 492 525
xrandr --addmode screen 640x480_show
current_mode() { xrandr | sed -n 's/.*current \([0-9]*\) x \([0-9]*\),.*/\1x\2/p'; }
[[ $(current_mode) == 1024x768 ]] || fail "the desktop starts at $(current_mode)"

make_data_dir "$WORK/nomusic" 1
rm "$WORK/nomusic/$SHOW_SOUNDTRACK"
make_data_dir "$WORK/noscene" 30
"$ROVOZA_BIN/rovoza-tool" pack "$WORK/noscene/demo.dat" \
  $(ls "$WORK"/members/* | grep -v '/komet\.bla$') --password "$SHOW_PASSWORD" --no-check >/dev/null
make_data_dir "$WORK/full" 30

# Each case: data directory, expected exit code, expected line on standard error. The last one
# is the normal exit after a few frames, the reference the failures are held to.
cases=(
  "nomusic|1|qv2ooo: da musi was not found"
  "noscene|1|qv2ooo: DAS ASE FILE IS NICH DA DU DEPP!"
  "full|0|"
)
seen_switch=no
for case in "${cases[@]}"; do
  IFS='|' read -r data code line <<<"$case"
  rc=0
  "$ROVOZA" --data "$WORK/$data" --batch --resolution 640x480 --quit-after 5 >"$WORK/$data.log" 2>&1 &
  pid=$!
  # The show switches the display while it starts; seeing 640x480 once proves the switch.
  switched=no
  while kill -0 "$pid" 2>/dev/null; do
    [[ $(current_mode) == 640x480 ]] && switched=yes
    sleep 0.05
  done
  wait "$pid" || rc=$?
  [[ $rc == "$code" ]] || fail "$data: exit code $rc, not $code: $(cat "$WORK/$data.log")"
  [[ -z $line ]] || grep -qxF "$line" "$WORK/$data.log" || fail "$data: no '$line' in: $(cat "$WORK/$data.log")"
  [[ $(current_mode) == 1024x768 ]] || fail "$data: the desktop is left at $(current_mode) (switched: $switched)"
  echo "$data: exit code $rc, display switched: $switched, restored to 1024x768"
  [[ $switched == yes ]] && seen_switch=yes
done
# Polling can miss a short start-up, but not every one: otherwise nothing was tested.
[[ $seen_switch == yes ]] || fail "the show never switched the display to 640x480"
echo "ok: the display mode is restored after a missing soundtrack, a missing scene and a normal exit"
