# The program opens its real window, a second copy brings it forward and
# leaves at once while the first runs on, and Esc ends the first with status 0.
. "$(dirname "$0")/window_common.inc"
cd "$BUILD"

./blocks & first=$!; PIDS+=($first)
win=$(wait_window $first)
name=$(xdotool getwindowname "$win")
[ "$name" = "ぺけらんぽす（まだ切替が出来てねぇよバカヤロウ）" ] || fail "title is '$name'"
geom=$(xdotool getwindowgeometry "$win" | grep Geometry)
echo "$geom" | grep -q "800x600" || fail "window is not 800x600: $geom"

# Cover the first copy with another window; the second copy must bring it
# forward.
game=$(printf '0x%x' "$win")
xclock -geometry 1000x700+0+0 & clock=$!; PIDS+=($clock)
for _ in $(seq 1 50); do [ "$(top_window)" != "$game" ] && break; sleep 0.1; done
[ "$(top_window)" != "$game" ] || fail "could not cover the window"

timeout 10 ./blocks; rc=$?
[ $rc -eq 0 ] || fail "second copy exited $rc"
kill -0 $first 2>/dev/null || fail "first copy ended when the second started"
for _ in $(seq 1 30); do [ "$(top_window)" = "$game" ] && break; sleep 0.1; done
[ "$(top_window)" = "$game" ] || fail "the second copy did not bring the first forward"
kill $clock 2>/dev/null

xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus "$win"
sleep 0.3
press Escape
wait_exit $first 10
[ "$rc" = 0 ] || fail "Esc: exit status $rc"

# The close button: the request a window manager sends ends it with 0 too.
./blocks & again=$!; PIDS+=($again)
win=$(wait_window $again)
sleep 0.3
python3 "$(dirname "$0")/close_window.py" "$win" || fail "could not send the close request"
wait_exit $again 10
[ "$rc" = 0 ] || fail "close button: exit status $rc"

echo "PASS"
