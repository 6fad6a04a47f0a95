#!/usr/bin/env bash
# Renders one SVG picture to PNG at the picture's own size (100 pixels per world unit).
# Usage: bake-svg.sh IN.svg OUT.png     (RSVG_CONVERT may name the renderer)
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: bake-svg.sh IN.svg OUT.png" >&2
  exit 2
fi
in=$1
out=$2
rsvg=${RSVG_CONVERT:-rsvg-convert}

# Render beside the target and rename, so an interrupted or failed bake never leaves a
# half-written picture that the next build would take for up to date.
mkdir -p "$(dirname "$out")"
part="$(dirname "$out")/.$(basename "$out").part"
trap 'rm -f "$part"' EXIT
if ! "$rsvg" --format=png --output="$part" "$in"; then
  echo "bake: $in: rsvg-convert could not render this picture" >&2
  exit 1
fi
if [ ! -s "$part" ]; then
  echo "bake: $in: rsvg-convert produced no picture" >&2
  exit 1
fi
mv -f "$part" "$out"
