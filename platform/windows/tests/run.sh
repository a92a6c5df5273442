#!/usr/bin/env bash
# The Windows build's tests under Wine, in a fresh prefix with Wine's crash
# dialog off: the suites on the headless backend, then the game in a real
# window under Xvfb (tests/window_blocks.sh, through a launcher that starts
# blocks.exe), whose screenshot is kept as blocks-under-wine.png.
#   run.sh BUILD_DIR
set -euo pipefail
out=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
export WINEPREFIX=$out/wine-prefix WINEDEBUG=-all
# No Mono or Gecko installer offered on the first start.
export WINEDLLOVERRIDES="mscoree,mshtml="
rm -rf "$WINEPREFIX"
wineboot -i >/dev/null 2>&1
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
wineserver -w

# SDL's own message boxes wait for a click that never comes: the headless
# suites answer the engine's boxes themselves, and OX_PLATFORM=headless keeps
# SDL's out (each suite's environment sets it).
# A folder that refuses writes, whoever runs the suites (root too): a small
# read-only tmpfs, where mounting is allowed; the case that needs it skips
# otherwise, saying why.
readonly_dir=$out/readonly-folder
mkdir -p "$readonly_dir"
if mountpoint -q "$readonly_dir" || mount -t tmpfs -o size=64k,ro tmpfs "$readonly_dir" 2>/dev/null; then
  trap 'umount "$readonly_dir" 2>/dev/null || true' EXIT
  OX_TEST_READONLY_FOLDER=$(winepath -w "$readonly_dir" 2>/dev/null)
  export OX_TEST_READONLY_FOLDER
fi

status=0
native=$root/build/windows-native
native_jobs=${OX_WINDOWS_JOBS:-${OX_JOBS:-$(nproc)}}
cmake -S "$root" -B "$native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOX_TESTS=ON -DOX_BENCH=OFF >/dev/null
bash "$here/tool_media.sh" "$native" "$out/tool-media" "$native_jobs" || status=1

(cd "$out/tests" && ctest --output-on-failure --no-tests=error -j "${OX_WINDOWS_TEST_JOBS:-${OX_JOBS:-$(nproc)}}") || status=1

# The game's frame after the fixed key sequence on the headless backend: the
# same bytes as the Linux build's (built here for the comparison).
ninja -C "$native" -j "$native_jobs" blocks_reference >/dev/null
"$native/tools/blocks_reference" "$out" 40 "$out/reference-linux.raw"
OX_PLATFORM=headless wine "$out/blocks_reference.exe" "$out" 40 "$out/reference-windows.raw"
if cmp "$out/reference-linux.raw" "$out/reference-windows.raw"; then
  echo "ox: the game's frame under Wine is the Linux build's, byte for byte"
else
  echo "FAIL: the game's frame under Wine differs from the Linux build's"
  status=1
fi

# A game made by ox-new, built by the Windows toolchain with ox_add_game from
# the build folder as its package: a program with no console (the Windows
# subsystem), the icon and the manifest in its resources, its assets beside
# it; started headless under Wine, it runs its frames and says nothing.
ninja -C "$native" -j "$native_jobs" ox-new >/dev/null
game=$out/wingame
rm -rf "$game"
"$native/tools/ox-new" wingame "$game" >/dev/null
cmake -S "$game" -B "$game/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/windows-mingw.cmake" -Dox_DIR="$out" >/dev/null
template_ok=1
cmake --build "$game/build" >/dev/null || template_ok=0
for f in wingame.exe assets/ship.bmp assets/beep.wav; do
  [ -s "$game/build/$f" ] || { echo "FAIL: the ox-new game built for Windows has no $f"; template_ok=0; }
done
if [ $template_ok = 1 ]; then
  headers=$(x86_64-w64-mingw32-objdump -p -h "$game/build/wingame.exe")
  grep -q 'Subsystem.*Windows GUI' <<<"$headers" || { echo "FAIL: wingame.exe is a console program"; template_ok=0; }
  grep -q '\.rsrc' <<<"$headers" || { echo "FAIL: wingame.exe carries no resources"; template_ok=0; }
  set +e
  OX_PLATFORM=headless timeout 5 wine "$game/build/wingame.exe" 2>"$game/run.err"; rc=$?
  set -e
  wineserver -k 2>/dev/null || true
  if [ "$rc" != 124 ] || grep -v '^ALSA lib' "$game/run.err" | grep -q .; then
    echo "FAIL: wingame.exe under Wine ended with $rc: $(cat "$game/run.err")"; template_ok=0
  fi
fi
if [ $template_ok = 1 ]; then
  echo "ox: the ox-new game built for Windows with ox_add_game runs under Wine"
else
  status=1
fi

# The game in a real window: the launcher is what the window test starts. The
# Wine session of the steps above has no display; the game's starts in Xvfb.
wineserver -k 2>/dev/null || true
printf '#!/bin/sh\nexec wine "$(dirname "$0")/blocks.exe" "$@"\n' > "$out/blocks"
chmod +x "$out/blocks"
if bash "$root/tests/window_blocks.sh" "$out"; then
  cp "$out/shot.png" "$out/blocks-under-wine.png"
  echo "ox: the game under Wine: $out/blocks-under-wine.png"
else
  status=1
fi
wineserver -k 2>/dev/null || true
exit $status
