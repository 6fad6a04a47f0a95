#!/usr/bin/env bash
# Writes the list of baked clips with what the game needs to know of each before it plays it: its
# length in sample frames, its channels, its rate and the file's size (a clip whose file no longer
# has that size is read from its header instead).
# Usage: clip-manifest.sh AUDIO_DIR OUT.json      (SOXI may name the soxi program)
set -euo pipefail
export LC_ALL=C
[ $# -eq 2 ] || { echo "usage: clip-manifest.sh AUDIO_DIR OUT.json" >&2; exit 2; }
audio=$1
out=$2
soxi=${SOXI:-soxi}
tmp="$out.tmp"
{
  echo '{"clips": {'
  first=1
  while IFS= read -r -d '' file; do
    rel=${file#"$audio"/}
    name=${rel%.ogg}
    case "$name" in *[!A-Za-z0-9._/-]*) echo "clip-manifest.sh: unexpected clip name $rel" >&2; exit 1 ;; esac
    frames=$("$soxi" -s "$file")
    channels=$("$soxi" -c "$file")
    rate=$("$soxi" -r "$file")
    bytes=$(stat -c %s "$file")
    [ $first -eq 1 ] || echo ','
    first=0
    printf '  "%s": {"frames": %s, "channels": %s, "rate": %s, "bytes": %s}' "$name" "$frames" "$channels" "$rate" "$bytes"
  done < <(find "$audio" -name '*.ogg' -type f -print0 | sort -z)
  echo
  echo '}}'
} >"$tmp"
mv "$tmp" "$out"
