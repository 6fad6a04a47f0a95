#!/usr/bin/env bash
# Renders one ABC score to an OGG music clip: abc2midi, then fluidsynth with the General MIDI
# soundfont, then loudness levelling with sox and encoding with oggenc.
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
# render louder and level afterwards. The synthesiser keeps rendering for seconds after the last
# note has died away; that silence is cut so a looping piece starts again right after its last note.
if ! "$fluidsynth" -ni -q -g 0.8 -r 44100 -F "$wav" "$soundfont" "$mid"; then
  fail "fluidsynth could not render the MIDI file"
fi
[ -s "$wav" ] || fail "fluidsynth rendered nothing"
trimmed="$work/$name.trimmed.wav"
"$sox" "$wav" "$trimmed" reverse silence 1 0.05 0.1% reverse || fail "sox could not trim the rendering"

# Every tune is levelled to the same loudness (RMS), not to the same peak, so the menu, the
# chapters and the boss fight sound equally loud. The music sits well under the effects: its
# peaks stay at or below the ceiling, which leaves the mix room for the pops, hits and jingles
# that play over it without reaching full scale.
target_rms_db=${MUSIC_RMS_DB:--22}
peak_ceiling_db=${MUSIC_PEAK_DB:--6}
read -r peak_db rms_db < <("$sox" "$trimmed" -n stats 2>&1 |
  awk '/^Pk lev dB/ {p = $4} /^RMS lev dB/ {r = $4} END {print p, r}')
[[ $peak_db =~ ^-?[0-9.]+$ && $rms_db =~ ^-?[0-9.]+$ ]] || fail "sox could not measure the rendering"
gain_db=$(awk -v t="$target_rms_db" -v c="$peak_ceiling_db" -v p="$peak_db" -v r="$rms_db" \
  'BEGIN { g = t - r; if (p + g > c) g = c - p; printf "%.2f", g }')
"$sox" "$trimmed" "$level" gain "$gain_db" || fail "sox could not level the rendering"
rm -f "$trimmed"

"$oggenc" -Q -q 5 -o "$part" "$level" || fail "oggenc could not encode the rendering"
[ -s "$part" ] || fail "oggenc produced no file"
mv -f "$part" "$out"
