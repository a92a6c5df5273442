#!/usr/bin/env bash
# The engine sits below the shell and the platform below the engine: no file of
# engine/ includes app/, and none of platform/ includes engine/ or app/.
# Inside the platform, the shared layer (the public platform/*.h headers and
# the folders by concern) never asks which platform it was built for, never
# chooses by backend with IsHeadless(), and includes no backend's header; a
# backend includes no other backend's header (the sdl backend may use the
# desktop bindings, which serve it; the Windows build's folder may use the
# desktop lock's declaration the sdl table names, and the web build's code
# page 932 converter and rand()).
set -euo pipefail
root=$1
fail=0
src=(--include='*.h' --include='*.cpp' --include='*.inc')
if grep -rn "${src[@]}" '#include "app/' "$root/engine"; then
  echo "engine/ includes the shell" >&2; fail=1
fi
if grep -rn "${src[@]}" -E '#include "(engine|app)/' "$root/platform"; then
  echo "platform/ includes the engine or the shell" >&2; fail=1
fi

p=$root/platform
shared=("$p"/*.h)
for d in "$p"/*/; do
  case $(basename "$d") in sdl|headless|web|desktop|windows) ;; *) shared+=("$d") ;; esac
done
platform_macro='__EMSCRIPTEN__|EMSCRIPTEN|_WIN32|_WIN64|_MSC_VER|__MINGW32__|__CYGWIN__|__linux__|__linux|__gnu_linux__|__unix__|__unix|__APPLE__|__MACH__|__ANDROID__|__FreeBSD__|__NetBSD__|__OpenBSD__'
if grep -rnE "${src[@]}" "^\s*#\s*(if|ifdef|ifndef|elif|elifdef|elifndef)\b.*\b($platform_macro)\b" "${shared[@]}"; then
  echo "the shared platform layer asks which platform it was built for (put the difference in desktop/ or web/)" >&2; fail=1
fi
if grep -rnE "${src[@]}" '\bIsHeadless\(\)' "${shared[@]}" | grep -vE ':\s*bool IsHeadless\(\)'; then
  echo "the shared platform layer chooses by backend (put the difference in the backend table)" >&2; fail=1
fi
backend_header='#include "platform/(headless\.h|(sdl|headless|web|desktop)/)'
if grep -rnE "${src[@]}" "$backend_header" "${shared[@]}"; then
  echo "the shared platform layer includes a backend's header" >&2; fail=1
fi
# Each backend folder: the headers of the others it may not include.
declare -A others=(
  [sdl]='headless\.h|(headless|web)/'
  [headless]='(sdl|web|desktop)/'
  [web]='headless\.h|(sdl|headless|desktop)/'
  [desktop]='headless\.h|(sdl|headless|web)/'
  [windows]='headless\.h|(sdl|headless)/'
)
for b in "${!others[@]}"; do
  [ -d "$p/$b" ] || continue
  if grep -rnE "${src[@]}" "#include \"platform/(${others[$b]})" "$p/$b"; then
    echo "platform/$b/ includes another backend's header" >&2; fail=1
  fi
done
exit $fail
