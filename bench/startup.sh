# Time from process start to the first drawn frame, with --resolution (no dialog), under Xvfb.
# Baseline in the same run: the same binary answering --version (process start and exit only).
set -euo pipefail
: "${ROVOZA_BIN:?}"
if [[ -z ${ROVOZA_IN_XVFB:-} ]]; then
  ROVOZA_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 640x480x24" bash "$0" "$@"
fi
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
data=${ROVOZA_DATA:-$work}
[[ -f $data/vell-misty_orchards.mp3 ]] ||
  ffmpeg -nostdin -loglevel error -f lavfi -i sine=duration=5 -ac 2 "$data/vell-misty_orchards.mp3"
runs=10
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
timeit() { local s e; s=$(date +%s%N); "$@" >/dev/null 2>&1 || true; e=$(date +%s%N); echo $(((e - s) / 1000000)); }
base=$(for _ in $(seq $runs); do timeit "$ROVOZA_BIN/rovoza" --version; done | median)
first=$(for _ in $(seq $runs); do
  timeit "$ROVOZA_BIN/rovoza" --data "$data" --batch --resolution 640x480 --quit-after 1; done | median)
echo "startup: first frame after ${first} ms (median of $runs), bare process ${base} ms," \
     "ratio $(awk -v a="$first" -v b="$base" 'BEGIN {printf "%.1f", a / (b > 0 ? b : 1)}')x"
echo "  (data: $data; the 200 ms pause after the loading bar is part of start-up)"
