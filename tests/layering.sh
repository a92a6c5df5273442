#!/usr/bin/env bash
# The engine sits below the shell and the platform below the engine: no file of
# engine/ includes app/, and none of platform/ includes engine/ or app/.
set -euo pipefail
root=$1
fail=0
if grep -rn --include='*.h' --include='*.cpp' '#include "app/' "$root/engine"; then
  echo "engine/ includes the shell" >&2; fail=1
fi
if grep -rn --include='*.h' --include='*.cpp' -E '#include "(engine|app)/' "$root/platform"; then
  echo "platform/ includes the engine or the shell" >&2; fail=1
fi
exit $fail
