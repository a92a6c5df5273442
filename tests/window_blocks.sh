# The game in a real window: Left twice moves the falling block to x = 280;
# a screenshot shows its tile there; Esc ends the game with status 0.
. "$(dirname "$0")/window_common.inc"
cd "$BUILD"

./blocks & game=$!; PIDS+=($game)
win=$(wait_window $game)
xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus "$win"
sleep 0.5
# Held across several frames, with a gap, even on a loaded machine.
press Left 0.3
sleep 0.2
press Left 0.3
sleep 1.5
kill -0 $game 2>/dev/null || fail "the game ended early"
import -window "$win" shot.png 2>/dev/null || fail "no screenshot"

# Find the falling block: the column 3 px inside its left edge holds the
# tile's light edge colour; compare the tile's pixels against block.bmp.
python3 - "$BUILD/shot.png" "$BUILD/bmp/block.bmp" <<'PY' || fail "block not at x = 280"
import subprocess, sys
def rgb(path, w, h):
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return [tuple(raw[i:i+3]) for i in range(0, w * h * 3, 3)]
shot = rgb(sys.argv[1], 800, 600)
tile = rgb(sys.argv[2], 120, 40)
near = lambda a, b: all(abs(x - y) <= 12 for x, y in zip(a, b))
def matches(left, top):
    pts = [(3, 20), (20, 3), (36, 36), (20, 20), (10, 30), (30, 10)]
    return all(near(shot[(top + y) * 800 + left + x], tile[y * 120 + x]) for x, y in pts if 0 <= top + y < 600)
found = [top for top in range(-36, 600 - 40 + 1) if matches(280, top)]  # landed: top 560
others = [left for left in (240, 320, 360, 400) for top in range(0, 561) if matches(left, top)]
print("block at x=280, top", found[:3], "elsewhere", others[:3])
sys.exit(0 if found and not others else 1)
PY

press Escape
wait_exit $game 10
[ "$rc" = 0 ] || fail "Esc: exit status $rc"
echo PASS
