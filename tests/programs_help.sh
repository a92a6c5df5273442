# `--help` of the game and of every example: what it is and its keys on
# standard output, status 0, nothing on standard error, and no window: there
# is no display to open one on, so a program that tried would fail.
set -u
BUILD=$1
cd "$BUILD"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export OX_PLATFORM=sdl
fail=0
# program | a line its help must hold
while IFS='|' read -r program expect; do
  out=$(timeout 10 "./$program" --help 2>err.help); rc=$?
  problem=""
  [ "$rc" = 0 ] || problem="exit status $rc"
  [ -s err.help ] && problem="$problem; stderr: $(head -c 200 err.help)"
  grep -qF -- "$expect" <<<"$out" || problem="$problem; no line with '$expect'"
  grep -q "Esc quits" <<<"$out" || problem="$problem; the keys do not say how to quit"
  if [ -n "$problem" ]; then
    echo "FAIL: $program --help: $problem"; printf '%s\n' "$out"; fail=1
  else
    echo "$program: $(head -n1 <<<"$out")"
  fi
done <<'TABLE'
blocks|Left/Right move the falling block
hello|ox hello
sprites|arrow keys steer
sound|Space plays the tone
pad|joystick viewer
gallery|Left/Right change the scene
TABLE
rm -f err.help
[ $fail = 0 ] && echo PASS
exit $fail
