# A game made by ox-new from the installed package: ox-new is on the PATH,
# writes the folder, the folder builds with the package alone, the program
# answers --help, and the game played headless draws frames, moves its ship
# and saves its value (tests/template/driver.cpp). Installed where its player
# cannot write, it saves its value in the player's data folder and reads it
# back from there (exit 77, a skip, when no folder can be made to refuse
# writes here; the rest is checked first). Prints the time from ox-new to the
# first frame. ox-new refuses bad names and used folders.
set -eu
BUILD=$1
HERE=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
mounted=
cleanup() {
  if [ -n "$mounted" ]; then umount -l "$mounted" || true; fi
  chmod -R u+w "$tmp" 2>/dev/null || true
  rm -rf "$tmp"
}
trap cleanup EXIT
prefix="$tmp/prefix"
cmake --install "$BUILD" --prefix "$prefix" >/dev/null
export PATH="$prefix/bin:$PATH"
for tool in ox-new oxpack; do
  [ "$(command -v $tool)" = "$prefix/bin/$tool" ] || { echo "FAIL: $tool is not on the PATH after install" >&2; exit 1; }
done
ms() { echo $(( $(date +%s%N) / 1000000 )); }

start=$(ms)
ox-new mygame "$tmp/mygame" >/dev/null
cmake -S "$tmp/mygame" -B "$tmp/mygame/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$tmp/mygame/build" >/dev/null
built=$(ms)
for f in game.cpp CMakeLists.txt README.md assets/ship.bmp assets/beep.wav build/mygame build/assets/ship.bmp build/assets/beep.wav; do
  [ -s "$tmp/mygame/$f" ] || { echo "FAIL: no $f" >&2; exit 1; }
done
env -u DISPLAY OX_PLATFORM=sdl "$tmp/mygame/build/mygame" --help | grep -q "^mygame$" || { echo "FAIL: mygame --help does not give its title" >&2; exit 1; }
# Installed as the README says: the program with its assets, started from bin/.
cmake --install "$tmp/mygame/build" --prefix "$tmp/games" >/dev/null
for f in lib/mygame/mygame lib/mygame/assets/ship.bmp lib/mygame/assets/beep.wav; do
  [ -s "$tmp/games/$f" ] || { echo "FAIL: the installed game has no $f" >&2; exit 1; }
done
[ "$(readlink -f "$tmp/games/bin/mygame")" = "$(readlink -f "$tmp/games/lib/mygame/mygame")" ] ||
  { echo "FAIL: bin/mygame does not lead to the installed program" >&2; exit 1; }
set +e
OX_PLATFORM=headless timeout 2 "$tmp/games/bin/mygame" 2>"$tmp/installed.err"; rc=$?
set -e
[ "$rc" = 124 ] && ! [ -s "$tmp/installed.err" ] ||
  { echo "FAIL: bin/mygame ended with $rc: $(cat "$tmp/installed.err")" >&2; exit 1; }

# The same game.cpp and assets, with the driver that plays it.
cmake -S "$HERE/template" -B "$tmp/driver" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DGAME_DIR="$tmp/mygame" >/dev/null
cmake --build "$tmp/driver" >/dev/null
out=$(timeout 60 "$tmp/driver/template_driver")
echo "$out"
first=$(sed -n 's/^first frame \([0-9]*\) ms after the start$/\1/p' <<<"$out")
echo "ox-new to the built game: $((built - start)) ms; ox-new to its first frame: $((built - start + first)) ms"

# Installed where its player cannot write (as root only a read-only file
# system refuses writes; otherwise the permission bits do): the value goes to
# $XDG_DATA_HOME/<program>/, is read back from there by the next run, and
# nothing is written in the prefix.
ro="$tmp/readonly"
mkdir "$ro"
skipped=
if [ "$(id -u)" = 0 ]; then
  if mount -t tmpfs -o size=512m tmpfs "$ro" 2>/dev/null; then
    mounted=$ro
    cmake --install "$tmp/driver" --prefix "$ro" >/dev/null
    mount -o remount,ro "$ro" || skipped="the tmpfs at $ro could not be made read-only"
  else
    skipped="running as root, and no tmpfs may be mounted here: no folder can refuse root's writes"
  fi
else
  cmake --install "$tmp/driver" --prefix "$ro" >/dev/null
  chmod -R a-w "$ro"
fi
program="$ro/lib/template_driver"
if [ -z "$skipped" ] && touch "$program/probe" 2>/dev/null; then
  skipped="$program still takes writes"
fi
if [ -z "$skipped" ]; then
  data="$tmp/data"
  before=$(find "$ro" -printf '%p %s %T@\n' | sort)
  for count in 1 2; do
    env HOME="$tmp/home" XDG_DATA_HOME="$data" "$ro/bin/template_driver" "$data/template_driver/played.txt" $count \
      >"$tmp/readonly.out" 2>"$tmp/readonly.err" ||
      { echo "FAIL: the read-only install, run $count: $(cat "$tmp/readonly.out" "$tmp/readonly.err")" >&2; exit 1; }
    ! grep '^ox: ' "$tmp/readonly.err" >&2 || { echo "FAIL: the read-only install, run $count, said the above" >&2; exit 1; }
  done
  [ "$(find "$ro" -printf '%p %s %T@\n' | sort)" = "$before" ] || { echo "FAIL: the read-only install changed" >&2; exit 1; }
  ! [ -e "$tmp/home/.local/share/template_driver" ] || { echo "FAIL: the value went to ~/.local/share, not \$XDG_DATA_HOME" >&2; exit 1; }
  echo "installed read-only: played.txt saved in \$XDG_DATA_HOME/template_driver/ and read back ($(cat "$data/template_driver/played.txt")): PASS"
fi

# A title beyond ASCII, stated in CMake as UTF-8: --help shows it as
# written, and the single-instance lock (a file in the runtime folder, named
# after the lock) is named after it.
ox-new jpgame "$tmp/jpgame" >/dev/null
grep -v '^ox_add_game' "$tmp/jpgame/CMakeLists.txt" > "$tmp/jpgame/CMakeLists.new"
cat >> "$tmp/jpgame/CMakeLists.new" <<'CMAKE'
ox_add_game(jpgame SOURCES game.cpp ASSETS assets TITLE "星を拾え \\ \"quoted\"")
CMAKE
mv "$tmp/jpgame/CMakeLists.new" "$tmp/jpgame/CMakeLists.txt"
cmake -S "$tmp/jpgame" -B "$tmp/jpgame/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$tmp/jpgame/build" >/dev/null
want='星を拾え \ "quoted"'
got=$(env -u DISPLAY OX_PLATFORM=sdl "$tmp/jpgame/build/jpgame" --help | head -n1)
[ "$got" = "$want" ] || { echo "FAIL: jpgame --help gives the title '$got', not '$want'" >&2; exit 1; }
mkdir -m 700 "$tmp/run"
env -u DISPLAY -u WAYLAND_DISPLAY OX_PLATFORM=sdl SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_RUNTIME_DIR="$tmp/run" \
  "$tmp/jpgame/build/jpgame" >/dev/null 2>&1 & game=$!
for _ in $(seq 50); do [ -e "$tmp/run/$want:OxMutex.lock" ] && break; sleep 0.1; done
kill $game; wait $game 2>/dev/null || true
[ -e "$tmp/run/$want:OxMutex.lock" ] || { echo "FAIL: no lock named after the title: $(ls "$tmp/run")" >&2; exit 1; }
echo "title beyond ASCII: PASS"

# Refusals: nothing is written over, no folder is made for a bad name.
mkdir "$tmp/used" && echo keep > "$tmp/used/notes.txt"
while IFS='|' read -r name folder want; do
  set +e; ox-new "$name" "$tmp/$folder" 2>/dev/null; rc=$?; set -e
  [ "$rc" = "$want" ] || { echo "FAIL: ox-new '$name' $folder gave $rc, not $want" >&2; exit 1; }
done <<'TABLE'
mygame|used|1
1game|bad1|2
my game|bad2|2
../up|bad3|2
TABLE
[ "$(cat "$tmp/used/notes.txt")" = keep ] && [ "$(ls "$tmp/used")" = notes.txt ] || { echo "FAIL: ox-new touched a used folder" >&2; exit 1; }
ls "$tmp" | grep -q '^bad' && { echo "FAIL: ox-new made a folder for a bad name" >&2; exit 1; }
if [ -n "$skipped" ]; then
  echo "SKIP: the read-only install was not tried: $skipped (everything else: PASS)"
  exit 77
fi
echo PASS
