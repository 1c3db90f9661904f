#!/usr/bin/env bash
# Renders the program's icon, drawn as resources/desktop/icons/hicolor/
# scalable/apps/snapharbor.svg, to the PNG sizes that menus, docks and
# application grids ask for, beside it in the same hicolor tree. Run it after
# changing the drawing and commit the PNGs with it. Needs rsvg-convert
# (apt-get install librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../resources/desktop/icons/hicolor"
command -v rsvg-convert >/dev/null || { echo "render-icons.sh needs rsvg-convert (apt-get install librsvg2-bin)" >&2; exit 1; }
for size in 16 24 32 48 64 128 256; do
  mkdir -p "${size}x${size}/apps"
  rsvg-convert -w "$size" -h "$size" -o "${size}x${size}/apps/snapharbor.png" scalable/apps/snapharbor.svg
  echo "${size}x${size}/apps/snapharbor.png"
done
