#!/usr/bin/env bash
# Renders one ABC score to an OGG music clip: abc2midi, then fluidsynth with the General MIDI
# soundfont, then peak levelling with sox and encoding with oggenc.
# Usage: bake-music.sh IN.abc OUT.ogg WORK_DIR SOUNDFONT.sf2
# WORK_DIR keeps the MIDI and WAV in between (inside the build folder). The tools may be named by
# ABC2MIDI, FLUIDSYNTH, SOX and OGGENC.
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: bake-music.sh IN.abc OUT.ogg WORK_DIR SOUNDFONT.sf2" >&2
  exit 2
fi
in=$1
out=$2
work=$3
soundfont=$4
abc2midi=${ABC2MIDI:-abc2midi}
fluidsynth=${FLUIDSYNTH:-fluidsynth}
sox=${SOX:-sox}
oggenc=${OGGENC:-oggenc}

fail() {
  echo "bake: $in: $*" >&2
  exit 1
}

name=$(basename "$in" .abc)
mkdir -p "$work" "$(dirname "$out")"
mid="$work/$name.mid"
wav="$work/$name.wav"
level="$work/$name.level.wav"
part="$(dirname "$out")/.$name.part.ogg"
trap 'rm -f "$part"' EXIT
rm -f "$mid" "$wav" "$level"

# abc2midi exits with 0 even when it finds errors in the score, so its report is read instead.
if ! report=$("$abc2midi" "$in" -o "$mid" 2>&1); then
  printf '%s\n' "$report" >&2
  fail "abc2midi failed"
fi
if grep -q '^Error' <<<"$report"; then
  grep -E '^(Error|Warning)' <<<"$report" >&2
  fail "the score has errors (line-char positions above)"
fi
grep '^Warning' <<<"$report" >&2 || true
[ -s "$mid" ] || fail "abc2midi wrote no MIDI file (one tune per file, with X: and K: fields)"

# The file renderer needs no sound card. The soundfont plays quietly at its default gain, so
# render louder and level the peak afterwards, which keeps every tune at the same height. The
# synthesiser keeps rendering for seconds after the last note has died away; that silence is cut
# so a looping piece starts again right after its last note.
if ! "$fluidsynth" -ni -q -g 0.8 -r 44100 -F "$wav" "$soundfont" "$mid"; then
  fail "fluidsynth could not render the MIDI file"
fi
[ -s "$wav" ] || fail "fluidsynth rendered nothing"
"$sox" "$wav" "$level" reverse silence 1 0.05 0.1% reverse gain -n -1 || fail "sox could not level the rendering"

"$oggenc" -Q -q 5 -o "$part" "$level" || fail "oggenc could not encode the rendering"
[ -s "$part" ] || fail "oggenc produced no file"
mv -f "$part" "$out"
