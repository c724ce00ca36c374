# The "you did it!" jingle: a quick rising arpeggio that lands on a ringing chord,
# with little glints of high bells on top.
# output: Special & Powerup (37).wav
source ./_common.sh
TOTAL=1.5
# layer START VOLUME EFFECTS...: a freshly synthesised sound, placed.
layer() {
  local start=$1 vol=$2
  shift 2
  gen "$SCRATCH/src.wav" "$@"
  place "$SCRATCH/src.wav" "$start" "$vol"
}
ring() { echo synth "$1" pluck "$2" synth "$1" sine mix "$2" fade q 0.004 "$1" "$1"; }
ping() { echo synth 0.22 sine "$1" fade q 0.002 0.22 0.21; }

t=0
for n in C5 E5 G5 C6; do
  layer $t 0.55 $(ring 0.5 $n)
  t=$(awk "BEGIN { print $t + 0.09 }")
done
for n in C6 E6 G6 C5; do layer 0.38 0.4 $(ring 1.1 $n); done
for p in "0.42 C7" "0.52 G7" "0.61 E7" "0.72 C8" "0.84 G7" "0.95 E7" "1.07 C8" "1.2 G7"; do
  set -- $p
  layer "$1" 0.18 $(ping "$2")
done
mix_layers "$SCRATCH/mix.wav"
sx "$SCRATCH/mix.wav" "${F[@]}" "$SCRATCH/jingle.wav" highpass 120 fade q 0 $TOTAL 0.25
finish "$SCRATCH/jingle.wav" -4
