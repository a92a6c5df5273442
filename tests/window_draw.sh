# The drawing module in a real window: a BMP picture made by ImageMagick,
# colour-keyed sprites, fills and a blend under an opening fade; once the fade
# is over a screenshot of the window must show each of them in its place.
. "$(dirname "$0")/window_common.inc"
cd "$BUILD"
[ -x ./draw_scene ] || fail "no draw_scene in $BUILD"
TMP=$(mktemp -d)
trap 'cleanup; wait 2>/dev/null; rm -rf "$TMP"' EXIT

mkdir -p bmp
convert -size 800x600 xc:'#0000ff' -fill '#ff0000' -draw 'rectangle 0,0 399,599' \
  -type TrueColor BMP3:bmp/ds_scene.bmp || fail "convert scene"
# Palette form, as ImageMagick writes a two-colour picture by default.
convert -size 64x48 xc:black -fill white -draw 'rectangle 16,12 47,35' BMP3:bmp/ds_sprite.bmp || fail "convert sprite"
frames=()
for k in 1 2 3 4 5 6 7 8 9 10; do frames+=(-size 64x48 "xc:rgb($((k * 20)),$((k * 20)),$((k * 20)))"); done
convert "${frames[@]}" +append -type TrueColor BMP3:bmp/ds_fade.bmp || fail "convert fade"

# In sanitizer builds: the system's D-Bus library (reached through SDL) keeps
# a buffer to the end; that is not ours to free.
printf 'leak:libdbus-1.so\n' >"$TMP/lsan.supp"
export LSAN_OPTIONS="suppressions=$TMP/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

./draw_scene >"$TMP/out" 2>"$TMP/err" & pid=$!; PIDS+=($pid)
win=$(wait_window $pid)
for _ in $(seq 1 100); do
  grep -q ready "$TMP/out" && break
  kill -0 $pid 2>/dev/null || { cat "$TMP/err"; fail "draw_scene ended early"; }
  sleep 0.1
done
grep -q ready "$TMP/out" || { cat "$TMP/err"; fail "the scene never became ready"; }

timeout 20 import -window "$win" "$TMP/shot.png" || fail "no screenshot"
size=$(identify -format '%wx%h' "$TMP/shot.png")
[ "$size" = "800x600" ] || fail "screenshot is $size"

# pixel X Y: the colour at (X, Y) as "R G B" (0-255).
pixel() {
  local hex
  hex=$(convert "$TMP/shot.png" -crop "1x1+$1+$2" -depth 8 txt:- | grep -o '#[0-9A-Fa-f]\{6\}' | head -1)
  echo "$((16#${hex:1:2})) $((16#${hex:3:2})) $((16#${hex:5:2}))"
}
# expect X Y R G B WHAT: each channel within 8 of the wanted value.
bad=0
expect() {
  local got r g b
  got=$(pixel "$1" "$2"); read -r r g b <<<"$got"
  for pair in "$r:$3" "$g:$4" "$b:$5"; do
    local have=${pair%%:*} want=${pair##*:} d
    d=$((have - want)); [ $d -lt 0 ] && d=$((-d))
    if [ $d -gt 8 ]; then echo "at ($1,$2) $6: got $got, want $3 $4 $5"; bad=1; return; fi
  done
}
expect 50 50 255 0 0 "picture, left half"
expect 750 550 0 0 255 "picture, right half"
expect 130 120 255 255 255 "sprite box"
expect 102 102 255 0 0 "sprite key shows the picture"
expect 530 320 255 255 255 "second sprite box"
expect 505 305 0 0 255 "second sprite key"
expect 5 420 255 255 255 "sprite clipped at the left edge"
expect 20 420 255 0 0 "clipped sprite key"
expect 310 460 0 255 0 "fill over red"
expect 480 540 0 255 0 "fill over blue"
expect 650 100 123 125 247 "white blended over blue"
expect 599 100 0 0 255 "beside the blend"
[ $bad -eq 0 ] || { cp "$TMP/shot.png" ./window_draw_failed.png; fail "pixels differ (screenshot kept in window_draw_failed.png)"; }

xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus "$win"
sleep 0.2
press Escape
# Waited for here, not in a command substitution: only this shell can read
# its child's exit status.
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "still running 10 s after Esc"
wait $pid; rc=$?
[ "$rc" = 0 ] || { cat "$TMP/err"; fail "exit status $rc"; }
echo "PASS"
