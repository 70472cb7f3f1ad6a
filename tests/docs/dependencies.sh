#!/usr/bin/env bash
# The README's picture of the modules' dependencies says what the build
# does: every "X <── A, B" line of it is a link of A and of B to X among the
# CMake targets, and every link between modules is in the picture. Modules
# the build left out (a core-only build) are left out of the comparison.
# Usage: dependencies.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=${1:?usage: dependencies.sh BUILD_DIR SOURCE_DIR}
src=${2:?usage: dependencies.sh BUILD_DIR SOURCE_DIR}
links=$build/module-links.txt
[ -r "$links" ] || { echo "no $links: configure the build first" >&2; exit 1; }

modules=$(cut -d: -f1 "$links" | sort -u)
built() { grep -qx "$1" <<<"$modules"; }

# As built: "dependent dependency" for each link between two modules.
actual=$(while IFS=: read -r m d; do
  if [ -n "$d" ] && built "$d"; then echo "$m $d"; fi
done <"$links" | sort -u)

# As pictured: the fenced block after "Dependencies point one way:".
picture=$(awk '/^Dependencies point one way:/ { on = 1; next }
  on && /^```/ { if (inside) exit; inside = 1; next }
  inside { print }' "$src/README.md")
[ -n "$picture" ] || { echo "README.md has no dependency picture" >&2; exit 1; }
line_form='^([a-z]+) +<── +(.+)$'
pictured=$(while read -r line; do
  [[ "$line" =~ $line_form ]] || { echo "unreadable line of the picture: $line" >&2; exit 1; }
  dep=${BASH_REMATCH[1]}
  IFS=', ' read -r -a users <<<"${BASH_REMATCH[2]}"
  for u in "${users[@]}"; do
    if built "$u" && built "$dep"; then echo "$u $dep"; fi
  done
done <<<"$picture" | sort -u)

if [ "$actual" != "$pictured" ]; then
  echo "the README's dependency picture and the build differ (dependent dependency):" >&2
  diff <(echo "$pictured") <(echo "$actual") | sed -n 's/^< /  pictured only: /p; s/^> /  built only:    /p' >&2
  exit 1
fi
echo "dependencies: $(wc -l <<<"$actual") links between $(wc -l <<<"$modules") modules, as pictured"
