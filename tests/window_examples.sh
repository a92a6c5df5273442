# Each example in a real window: it opens, takes keys and the mouse, shows a
# picture that is not blank, and Esc ends it with status 0.
. "$(dirname "$0")/window_common.inc"
cd "$BUILD"

for name in hello sprites sound pad gallery; do
  "./$name" & ex=$!; PIDS+=($ex)
  win=$(wait_window $ex)
  xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus "$win"
  sleep 0.4
  xdotool mousemove --window "$win" 300 200 click 1
  press Right 0.3
  press space 0.1
  sleep 0.3
  kill -0 $ex 2>/dev/null || fail "$name ended early"
  import -window "$win" "shot_$name.png" 2>/dev/null || fail "$name: no screenshot"
  colours=$(convert "shot_$name.png" -format %k info:)
  [ "$colours" -gt 2 ] || fail "$name: the window shows $colours colours"
  press Escape
  wait_exit $ex 10
  [ "$rc" = 0 ] || fail "$name: Esc gave exit status $rc"
  echo "$name: $colours colours, exit 0"
done
echo PASS
