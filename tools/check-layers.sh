#!/usr/bin/env bash
# Fails when a source includes a header of a layer above its own. The layers,
# from the bottom up; a folder may include its own headers and those of the
# layers below it. ui/ and ui_win32/ stand side by side: neither includes the
# other. tests/ and tools/ stand above everything.
#   check-layers.sh [SOURCE_ROOT]
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
cd "$root"

layers=(text platform files process html settings association pipeline window_layout "ui ui_win32" engine app)

declare -A rank
for i in "${!layers[@]}"; do
  for folder in ${layers[$i]}; do rank[$folder]=$i; done
done

status=0
for folder in "${!rank[@]}"; do
  [ -d "$folder" ] || continue
  while IFS=: read -r file line include; do
    target="${include#*\"}"
    target="${target%%/*}"
    [ -n "${rank[$target]+set}" ] || continue
    if [ "$target" != "$folder" ] && [ "${rank[$target]}" -ge "${rank[$folder]}" ]; then
      echo "$file:$line: $folder/ includes $target/ (${include#\#include })"
      status=1
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' -E '^#include "[a-z_0-9]+/' "$folder" || true)
done
[ $status -eq 0 ] && echo "Every include points down the layers."
exit $status
