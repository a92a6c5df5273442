# The game shown larger: OX_SCALE=2 opens a 1600 x 1200 window showing the
# picture in 2 x 2 blocks, and the mouse marker follows the pointer in
# picture pixels; Alt+Enter goes full screen on a 1920 x 1440 display (the
# window itself takes the whole screen, the picture still x2, centred with
# bars) and back to its windowed size, F11 likewise, with the game running on;
# F12 saves a screenshot ImageMagick reads, and a second press another.
export OX_XVFB_SCREEN=1920x1440x24
. "$(dirname "$0")/window_common.inc"
cd "$BUILD"

shots="$BUILD/shots_$$"
rm -rf "$shots"
OX_SCALE=2 XDG_PICTURES_DIR="$shots" ./blocks > "$BUILD/blocks_out_$$.txt" & game=$!; PIDS+=($game)
win=$(wait_window $game)
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus "$win"
sleep 0.5
size=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
[ "$size" = 1600x1200 ] || fail "window is $size, not 1600x1200"

xdotool mousemove --window "$win" 600 400
sleep 0.6
import -window "$win" shot_scaled.png 2>/dev/null || fail "no screenshot"
python3 - "$BUILD/shot_scaled.png" <<'PY' || fail "the scaled picture or the marker is wrong"
import subprocess, sys
raw = subprocess.run(["convert", sys.argv[1], "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
W, H = 1600, 1200
px = lambda x, y: tuple(raw[(y * W + x) * 3:(y * W + x) * 3 + 3])
blocks = sum(1 for y in range(0, H, 2) for x in range(0, W, 2)
             if not (px(x, y) == px(x + 1, y) == px(x, y + 1) == px(x + 1, y + 1)))
yellow = lambda p: p[0] > 200 and p[1] > 200 and p[2] < 60
print("non-uniform 2x2 blocks:", blocks, "marker at 600,400:", px(600, 400), "at 1200,800:", px(1200, 800))
sys.exit(0 if blocks == 0 and yellow(px(600, 400)) and not yellow(px(1200, 800)) else 1)
PY

# geometry: the game window's place and size on the screen, as WxH+X+Y.
geometry() {
  xwininfo -id "$win" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
    /Width:/ {w = $2} /Height:/ {h = $2} END {print w "x" h "+" x "+" y}'
}
full_state() { xprop -id "$win" _NET_WM_STATE | grep -c _NET_WM_STATE_FULLSCREEN; }
# wait_for WHAT EXPECTED: polls "$(WHAT)" for up to 3 s; fails naming what it saw.
wait_for() {
  local seen
  for _ in $(seq 1 30); do
    seen=$($1)
    [ "$seen" = "$2" ] && return
    sleep 0.1
  done
  fail "$1 is $seen, not $2"
}
check_windowed() {  # the manager holds the window as a window again, at its own size
  wait_for full_state 0
  size=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
  [ "$size" = 1600x1200 ] || fail "back from full screen the window is $size"
}
check_full() {  # the window covers the screen, and shows the picture x2 centred: bars left and right of 1600 x 1200
  wait_for full_state 1
  wait_for geometry 1920x1440+0+0
  import -window root "$BUILD/shot_full.png" 2>/dev/null || fail "no screenshot of the screen"
  python3 - "$BUILD/shot_full.png" <<'PY' || fail "full screen does not show the picture x2 with bars"
import subprocess, sys
raw = subprocess.run(["convert", sys.argv[1], "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
W, H = 1920, 1440
px = lambda x, y: tuple(raw[(y * W + x) * 3:(y * W + x) * 3 + 3])
bars = all(px(x, y) == (0, 0, 0) for x in (0, 100, 159, 1760, 1919) for y in range(0, H, 37))
bars = bars and all(px(x, y) == (0, 0, 0) for y in (0, 119, 1320, 1439) for x in range(0, W, 41))
lit = sum(1 for y in range(120, 1320, 9) for x in range(160, 1760, 9) if px(x, y) != (0, 0, 0))
print("bars black:", bars, "lit samples in the picture:", lit)
sys.exit(0 if bars and lit > 1000 else 1)
PY
}
[ "$(full_state)" = 0 ] || fail "the window starts in full screen"
xdotool key --delay 150 alt+Return
sleep 1
kill -0 $game 2>/dev/null || fail "the game ended on Alt+Enter"
check_full
xdotool key --delay 150 alt+Return
sleep 1
check_windowed
press F11
sleep 1
check_full
press F11
sleep 0.5
check_windowed
kill -0 $game 2>/dev/null || fail "the game ended"
press F12
press F12
# The game says where each screenshot went once it is written.
for _ in $(seq 1 100); do
  [ "$(grep -c 'screenshot saved to' "$BUILD/blocks_out_$$.txt" 2>/dev/null)" = 2 ] && break
  sleep 0.1
done
n=0
for f in "$shots"/blocks/*.bmp; do
  [ "$(identify -format %wx%h "$f" 2>/dev/null)" = 800x600 ] || fail "screenshot $f is not an 800x600 picture"
  n=$((n + 1))
done
[ "$n" = 2 ] || fail "two F12 presses made $n screenshots"
grep -q "screenshot saved to $shots/blocks/" "$BUILD/blocks_out_$$.txt" || fail "the game did not say where the screenshot went"
rm -rf "$shots" "$BUILD/blocks_out_$$.txt"
press Escape
wait_exit $game 10
[ "$rc" = 0 ] || fail "Esc: exit status $rc"
echo PASS
