#!/usr/bin/env bash
# Renders one SVG picture to PNG at the picture's own size (100 pixels per world unit).
# Usage: bake-svg.sh IN.svg OUT.png     (RSVG_CONVERT may name the renderer, OPTIPNG the repacker)
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: bake-svg.sh IN.svg OUT.png" >&2
  exit 2
fi
in=$1
out=$2
rsvg=${RSVG_CONVERT:-rsvg-convert}
optipng=${OPTIPNG:-$(command -v optipng || true)}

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
# The game reads every picture it shows while the player waits, and the renderer's rows come
# filtered and deflated at the default level: unfiltered rows at the fastest level read about three
# times faster and, our art being flat colour, are no larger. The pixels stay as they are (-nx: no
# change of colour type or depth). Without optipng the picture is kept as rendered.
if [ -n "$optipng" ]; then
  if ! "$optipng" -quiet -force -nx -nb -nc -np -f0 -zc1 -zm8 -zs0 -zw32k "$part"; then
    echo "bake: $in: optipng could not repack this picture" >&2
    exit 1
  fi
fi
mv -f "$part" "$out"
