#!/usr/bin/env bash
# The sox and ImageMagick media of the suites that check the engine agrees
# with those tools. Windows has neither: the same suites, built for Linux,
# run here once with OX_TOOL_MEDIA_RECORD, which files each tool run's
# outputs under a key of its command line and inputs; the Windows suites take
# them from there (tests/support/tool_media.h) and fail on a missing one.
#   tool_media.sh NATIVE_BUILD_DIR STORE JOBS
set -euo pipefail
native=$1 store=$(realpath -m "$2") jobs=$3
# Every suite that calls RunMediaTool, directly or through the sound
# fixture's Sox/RawOf.
suites=(test_bmp test_capture test_png test_sound test_sound_pack test_sound_stream test_wave_formats
  test_mixer_sdl test_sound_stream_sdl test_oxpack test_oxpack_sounds)
# The pack tool's suites run it: what ImageMagick reads back from its files
# is keyed by them.
ninja -C "$native" -j "$jobs" "${suites[@]}" oxpack >/dev/null
# Made afresh each time: a file made by an older sox or ImageMagick is not
# what the suites compare against now.
rm -rf "$store"
mkdir -p "$store"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for s in "${suites[@]}"; do
  (cd "$native/tests" && OX_TOOL_MEDIA_RECORD=$store OX_PLATFORM=headless SDL_VIDEODRIVER=dummy \
    SDL_AUDIODRIVER=dummy "./$s" --gtest_brief=1 >"$logs/$s" 2>&1) &
  pids+=($!)
done
status=0
for i in "${!suites[@]}"; do
  if ! wait "${pids[$i]}"; then
    echo "FAIL: ${suites[$i]} on Linux, filing its tools' media:"
    cat "$logs/${suites[$i]}"
    status=1
  fi
done
[ $status = 0 ] && echo "ox: $(find "$store" -mindepth 1 -maxdepth 1 -type d | wc -l) tool runs filed for the Windows suites in $store"
exit $status
