#!/usr/bin/env bash
# The real program on an X server of its own, at scale 1 and 2: the exit picture is shown whole, not cut at the
# right edge of its box. Its box (615 twips, 41 pixels) does not grow to its picture, and the picture is one
# pixel narrower: a word that runs into the box's last two columns is cut, by the box or at the picture's own
# edge. In the rows of the red "EXIT" those columns must show the bar behind the picture.
# Usage: tst_e2e_bar_pictures.sh ORVANE
set -euo pipefail
program=$1

# shellcheck source=../support/x_session.sh
source "$(dirname "$0")/../support/x_session.sh"
need Xvfb xdotool xwininfo import convert python3
private_program "$program"
# Tall enough that the bar at twice the size keeps its designed height and is not shrunk.
start_xvfb 2560x1600

# The exit box's width in pixels at scale 1, and the red of the word "EXIT" (tools/draw_pictures.py).
exit_box_width=41
exit_red=222,44,40

for scale in 1 2; do
    echo "At scale $scale"
    export QT_SCALE_FACTOR=$scale
    start_bar
    sleep 1
    import -window "$bar" "$work/bar.png" || fail "no screenshot of the bar could be taken"
    convert "$work/bar.png" "$work/bar.ppm"
    verdict=$(PYTHONPATH="$(dirname "$0")/../support" python3 - "$work/bar.ppm" $((exit_box_width * scale - 1)) "$exit_red" "$scale" <<'PY'
import sys
from ppm import read_ppm
w, h, data = read_ppm(sys.argv[1])
at = 0
edge = int(sys.argv[2])
scale = int(sys.argv[4])
red = tuple(int(v) for v in sys.argv[3].split(","))
px = lambda x, y: tuple(data[at + 3 * (y * w + x):at + 3 * (y * w + x) + 3])
# The word is the lowest red of the bar: the rows of its last run of rows with that red left of the edge.
rows = [y for y in range(h) if any(px(x, y) == red for x in range(edge + 1))]
if not rows:
    print("no red EXIT found")
    sys.exit()
word = [rows[-1]]
while len(word) < len(rows) and rows[-len(word) - 1] == word[-1] - 1:
    word.append(rows[-len(word) - 1])
# Right of the box the bar shows its own face; the box's last two columns must show the same in those rows.
cut = [y for y in word if any(px(x, y) != px(w - 2, y) for x in range(edge - 2 * scale + 1, edge + 1))]
print(f"cut in {len(cut)} of {len(word)} rows at x={edge}" if cut else f"whole over {len(word)} rows")
PY
    )
    case $verdict in
    whole*) echo "ok: at scale $scale the exit picture is $verdict" ;;
    *) fail "at scale $scale the exit picture is $verdict" ;;
    esac
    kill "$orvane_pid"
    wait "$orvane_pid" 2>/dev/null || true
    orvane_pid=
done
echo "PASS"
