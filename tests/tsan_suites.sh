#!/usr/bin/env bash
# The suites that run the real mixer thread (SDL's dummy and disk audio
# drivers), built with the thread sanitizer and run side by side (OX_JOBS at
# once, default one per core), the stress test at its full length. Only the
# library and these executables are built.
#   bash tests/tsan_suites.sh [BUILD_DIR]     (default build/tsan)
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/tsan}
jobs=${OX_JOBS:-$(nproc)}
# The longest first, so that it never waits for a free job at the end.
suites=(test_audio_stress_sdl test_mixer_sdl test_midi_sdl test_midi_clock_sdl test_joystick_sdl
        test_sound_stream_sdl test_error_beep)

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOX_TSAN=ON -DOX_BENCH=OFF >/dev/null
ninja -C "$dir" -j "$jobs" "${suites[@]}"

export OX_PLATFORM=headless SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export OX_AUDIO_STRESS_SECONDS=${OX_AUDIO_STRESS_SECONDS:-20}
export TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp second_deadlock_stack=1${TSAN_OPTIONS:+ $TSAN_OPTIONS}"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
for t in "${suites[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  (cd "$dir/tests" && rc=0 && { "./$t" >"$logs/$t.log" 2>&1 || rc=$?; } && echo $rc >"$logs/$t.rc") &
done
wait
failed=0
for t in "${suites[@]}"; do
  if [ "$(cat "$logs/$t.rc" 2>/dev/null)" = 0 ]; then
    echo "tsan: $t passed"
  else
    echo "tsan: $t FAILED (a test failed, or the sanitizer reported)"
    cat "$logs/$t.log"
    failed=1
  fi
done
exit $failed
