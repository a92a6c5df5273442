# The web half of the template's test: a game made by ox-new (the native
# build's), built with emcmake against the installed web package alone, and
# its page played in headless Chromium (template_page_test.mjs).
#   platform/web/tests/template_page.sh BUILD_WEB_DIR NATIVE_BUILD_DIR
set -euo pipefail
web=$(realpath "$1")
native=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
export NODE_PATH=/usr/share/nodejs
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake --install "$web" --prefix "$tmp/web-prefix" >/dev/null
"$native/tools/ox-new" pagegame "$tmp/pagegame" >/dev/null
emcmake cmake -S "$tmp/pagegame" -B "$tmp/pagegame/build-web" -G Ninja -Dox_DIR="$tmp/web-prefix/lib/cmake/ox" >/dev/null
cmake --build "$tmp/pagegame/build-web" >/dev/null
for f in index.html pagegame.js pagegame.wasm pagegame.data libfluidsynth.js \
         pagegame.wasm.gz ox-files/ipag.ttf.0 ox-files/ipag.ttf.0.gz ox-files/TimGM6mb.sf2.0; do
  [ -s "$tmp/pagegame/build-web/$f" ] || { echo "FAIL: the page has no $f" >&2; exit 1; }
done
# The faces and the SoundFont come later, not in the first download.
if [ "$(stat -c %s "$tmp/pagegame/build-web/pagegame.data")" -gt 700000 ]; then
  echo "FAIL: pagegame.data holds more than the game's own files" >&2
  exit 1
fi
OX_WEB_DIR=$tmp/pagegame/build-web OX_GAME_TITLE=pagegame node --experimental-websocket --test "$here/template_page_test.mjs"
