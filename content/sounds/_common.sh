# Shared by the sound recipes (sourced, never built). Every recipe is called as
#   bash recipe.sh OUT.wav
# from content/sounds and must give the same bytes every time: sox runs with a fixed
# noise seed (-R) and without dither (-D), and nothing depends on the clock.
# Levels: effects peak at -4 to -6 dBFS and music at -8, so a one-shot over the
# music stays clear of clipping.
set -euo pipefail
if [[ $# -ne 1 ]]; then
  echo "usage: bash $0 OUT.wav" >&2
  exit 2
fi
OUT=$1
RATE=44100
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT

sx() { sox -R -D -V1 "$@"; }
# Scratch files stay float so that layers can be stacked without clipping on the way.
F=(-r "$RATE" -c 1 -e floating-point -b 32)
# What the game ships: mono 16-bit. $2 is the peak level in dBFS.
finish() { sx "$1" -r "$RATE" -c 1 -e signed-integer -b 16 "$OUT" gain -n "${2:--1}"; }

# gen OUT EFFECTS...: synthesise into a scratch file. The null input needs the rate
# too, or sox synthesises at its default and resamples (and "Ns" lengths drift).
gen() {
  local out=$1
  shift
  sx -r "$RATE" -c 1 -n "${F[@]}" "$out" "$@"
}

# A silent scratch file of exactly $1 samples.
silence() { gen "$2" trim 0 "${1}s"; }

# Forces a rendered sound to exactly $1 samples: padded with silence or cut.
fit() { echo pad 0 4 trim 0 "${1}s"; }

# seq_track OUT SLOT VOICE TOKENS...
# A line of notes, each token NOTE:SLOTS (r:SLOTS is a rest), on a grid of SLOT
# samples. VOICE is a function "VOICE NOTE SAMPLES OUTFILE"; each distinct note and
# length is rendered once and reused, which keeps a 30 s tune to a few dozen sox runs.
# Every note file is exactly its slots long, so the line is sample-exact and loops.
seq_track() {
  local out=$1 slot=$2 voice=$3
  shift 3
  local files=() tok note len f total=0
  for tok in "$@"; do
    [[ $tok == "|" ]] && continue
    note=${tok%%:*}
    len=${tok##*:}
    total=$((total + len))
    f="$SCRATCH/${voice}_${note//#/s}_${len}.wav"
    if [[ ! -f $f ]]; then
      if [[ $note == r ]]; then
        silence $((len * slot)) "$f"
      else
        "$voice" "$note" $((len * slot)) "$f"
      fi
    fi
    files+=("$f")
  done
  if [[ -n ${EXPECT_SLOTS:-} && $total -ne $EXPECT_SLOTS ]]; then
    echo "$0: $voice line is $total slots long, expected $EXPECT_SLOTS" >&2
    exit 1
  fi
  sx "${files[@]}" "${F[@]}" "$out"
}

# drum_track OUT SLOT VOICE PATTERN...: a pattern is one character per slot, x a hit
# and . a rest; each hit rings until the next one.
drum_track() {
  local out=$1 slot=$2 voice=$3
  shift 3
  local pattern tokens=() i run=0 lead=0 started=0
  pattern=$(printf '%s' "$@" | tr -d ' |')
  for ((i = 0; i < ${#pattern}; i++)); do
    if [[ ${pattern:i:1} == x ]]; then
      if ((started)); then tokens+=("hit:$run"); else ((lead = run)) || true; fi
      started=1
      run=1
    else
      run=$((run + 1))
    fi
  done
  if ((started)); then tokens+=("hit:$run"); fi
  if ((lead > 0)); then tokens=("r:$lead" "${tokens[@]}"); fi
  seq_track "$out" "$slot" "$voice" "${tokens[@]}"
}

# A sound built from placed layers: place FILE START VOLUME puts FILE at START
# seconds into a piece TOTAL seconds long; mix_layers OUT mixes them all.
LAYERS=()
place() {
  local f="$SCRATCH/layer${#LAYERS[@]}.wav"
  sx "$1" "${F[@]}" "$f" pad "$2" "$TOTAL" trim 0 "$TOTAL"
  LAYERS+=(-v "$3" "$f")
}
mix_layers() {
  if ((${#LAYERS[@]} == 3)); then
    sx -v "${LAYERS[1]}" "${LAYERS[2]}" "${F[@]}" "$1"
  else
    sx -m "${LAYERS[@]}" "${F[@]}" "$1"
  fi
}
