#!/usr/bin/env bash
# Draws the program's icon from xscale.svg at every size it is shown at, into this folder:
#   xscale-<size>.png  16, 24, 32 and 48 (Windows' small and large icons, Explorer's views), 64 (the
#                      large icon at 200 %), 128 and 256 (the Linux desktop's icon theme, Explorer's
#                      largest views);
#   xscale.ico         16, 24, 32, 48 and 256 in one file, for the Windows program's resources.
# Run by hand after changing the SVG; its output is committed, so that building XScale (with MinGW-w64
# here, or with MSVC on Windows) needs no SVG renderer.
set -euo pipefail
cd "$(dirname "$0")"
source ../scripts/lib/packages.sh
install_missing librsvg2-bin imagemagick

# At 16 and 24 pixels the traces are drawn twice as thick and the grid is left out: at the SVG's own
# widths they come out under a pixel wide and fade into the screen behind them.
small=$(mktemp --suffix=.svg)
trap 'rm -f "$small"' EXIT
sed -e 's/stroke-width="10"/stroke-width="22"/' -e 's/stroke-width="8"/stroke-width="20"/' \
    -e 's/<g stroke="#4d7fa6" stroke-width="2">/<g stroke="none">/' xscale.svg >"$small"

for size in 16 24 32 48 64 128 256; do
    source=xscale.svg
    [ "$size" -gt 24 ] || source=$small
    rsvg-convert --width "$size" --height "$size" "$source" --output "xscale-$size.png"
done
# ImageMagick keeps each picture as it is and stores the 256-pixel one as PNG, as Windows expects.
convert xscale-16.png xscale-24.png xscale-32.png xscale-48.png xscale-256.png xscale.ico
