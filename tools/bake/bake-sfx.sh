#!/usr/bin/env bash
# Renders one sound effect recipe to an OGG clip, or only checks the recipe.
# Usage: bake-sfx.sh RECIPE.sox OUT.ogg     (SOX may name the sox program)
#        bake-sfx.sh --check RECIPE.sox
#
# A recipe is the effect chain of one sox command that starts from silence; the bake runs
#   sox -r 44100 -c 1 -n OUT.ogg <recipe words>
# passing each word as its own argument, never through a shell. '#' starts a comment; lines
# are joined. A word is one of
#   - an effect name from the list below,
#   - a number with optional sign, '%' or '=' in front, one unit letter behind (2k, 100h) and
#     ':' ',' '/' '+' '-' between numbers (420:1900, 6:-70,-60),
#   - a synth wave type, synth combine mode or fade shape, or a one-letter flag (-n).
# The chain starts with synth and its length in seconds (silence has no end of its own), and
# a clip may last at most 30 seconds.
# Everything else is refused, so a recipe can name no files, chain no further outputs and
# carry no shell syntax.
set -euo pipefail
export LC_ALL=C

effect_list=(synth fade gain vol norm pad trim delay repeat reverse speed pitch tempo stretch bend
  tremolo chorus flanger phaser echo echos reverb overdrive contrast compand dcshift highpass
  lowpass bandpass bandreject band allpass equalizer bass treble sinc silence dither)
keyword_list=(sine square triangle sawtooth trapezium trapetz exp noise whitenoise tpdfnoise
  pinknoise brownnoise pluck create mix amod fmod q h t l p sin tri linear quadratic)
effects=" ${effect_list[*]} "
keywords=" ${keyword_list[*]} "
number='(%[-+]?|[-+=])?([0-9]+[.]?[0-9]*|[.][0-9]+)[A-Za-z]?'
number_word="^${number}([:,/+-]${number})*\$"
flag_word='^-[A-Za-z]$'

usage() {
  echo "usage: bake-sfx.sh RECIPE.sox OUT.ogg | bake-sfx.sh --check RECIPE.sox" >&2
  exit 2
}

check_only=0
if [ "${1:-}" = "--check" ]; then
  check_only=1
  shift
  [ $# -eq 1 ] || usage
else
  [ $# -eq 2 ] || usage
fi
recipe=$1

refuse() {
  echo "bake: $recipe: $*" >&2
  exit 1
}

[ -f "$recipe" ] || refuse "no such recipe"

is_in() { [[ $2 == *" $1 "* ]]; }

words=()
lineno=0
while IFS= read -r line || [ -n "$line" ]; do
  lineno=$((lineno + 1))
  line=${line%%#*}
  read -r -a line_words <<<"$line" || true
  for w in "${line_words[@]}"; do
    if is_in "$w" "$effects"; then
      :
    elif [ ${#words[@]} -eq 0 ]; then
      refuse "line $lineno: the recipe must start with synth, not '$w'"
    elif is_in "$w" "$keywords" || [[ $w =~ $flag_word ]] || [[ $w =~ $number_word ]]; then
      :
    else
      refuse "line $lineno: '$w' is not allowed in a sound recipe (only effect names, numbers," \
        "wave types, fade shapes and one-letter flags)"
    fi
    words+=("$w")
  done
done <"$recipe"

[ ${#words[@]} -gt 0 ] || refuse "the recipe is empty"
if [ "${words[0]}" != synth ] || ! [[ ${words[1]:-} =~ $number_word && ${words[1]} =~ [1-9] ]]; then
  refuse "the recipe must start with synth and a length in seconds, as in: synth 0.15 sine 880"
fi
[ $check_only -eq 1 ] && exit 0

out=$2
sox=${SOX:-sox}
mkdir -p "$(dirname "$out")"
part="$(dirname "$out")/.$(basename "$out" .ogg).part.ogg"
trap 'rm -f "$part"' EXIT
max_seconds=30
# Every effect is lowered by the same amount after its own recipe has levelled it: the recipes set
# the effects' levels against each other, and this gain sets all of them against the music, so
# that several effects over the music still leave the mix short of full scale.
effects_gain_db=${SFX_GAIN_DB:--5}
[[ $effects_gain_db =~ ^-?[0-9]+([.][0-9]+)?$ ]] || refuse "SFX_GAIN_DB must be a number of decibels"
# The closing trim and the time limit keep a runaway chain (a huge repeat or pad) from filling
# the disk or holding up the build. Its notes about ending early are expected and dropped.
status=0
report=$(timeout 120 "$sox" -r 44100 -c 1 -n "$part" "${words[@]}" gain "$effects_gain_db" trim 0 "$max_seconds" 2>&1) || status=$?
[ -z "$report" ] || grep -vE 'trim: (End position is after expected end of audio|Last 1 position\(s\) not reached)' \
  <<<"$report" >&2 || true
[ $status -eq 0 ] || refuse "sox failed on this recipe"
samples=$("$sox" --info -s "$part" 2>/dev/null || echo 0)
[[ $samples =~ ^[0-9]+$ ]] && [ "$samples" -gt 0 ] || refuse "the recipe makes no sound"
[ "$samples" -lt $((max_seconds * 44100)) ] || refuse "the clip is longer than $max_seconds seconds"
mv -f "$part" "$out"
