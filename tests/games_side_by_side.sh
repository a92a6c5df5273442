# Different ox games run side by side: each takes the single-instance lock of
# its own title. A second copy of any of them still finds its first copy and
# ends at once with status 0, leaving the first running. SDL's dummy drivers
# and a runtime folder of the test's own keep this apart from other runs.
set -u
BUILD=$1
cd "$BUILD"
run=$(mktemp -d)
chmod 700 "$run"
PIDS=()
cleanup() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; rm -rf "$run"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
unset DISPLAY WAYLAND_DISPLAY
export OX_PLATFORM=sdl SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR=$run

programs=(blocks hello sprites sound pad gallery)
for p in "${programs[@]}"; do
  "./$p" >/dev/null 2>"$run/$p.err" & PIDS+=($!)
  sleep 0.3
done
sleep 1
for i in "${!programs[@]}"; do
  kill -0 "${PIDS[$i]}" 2>/dev/null || fail "${programs[$i]} did not stay open beside the others: $(cat "$run/${programs[$i]}.err")"
done
echo "all ${#programs[@]} programs run side by side"

for i in "${!programs[@]}"; do
  p=${programs[$i]}
  start=$(date +%s%N)
  timeout 10 "./$p" >/dev/null 2>&1; rc=$?
  ms=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$rc" = 0 ] || fail "a second $p ended with status $rc"
  [ "$ms" -lt 5000 ] || fail "a second $p took $ms ms to give up"
  kill -0 "${PIDS[$i]}" 2>/dev/null || fail "the first $p ended when the second came"
  echo "second $p: status 0 after $ms ms, the first still runs"
done
echo PASS
