# Children clapping and cheering: a handful of small hands, each at its own uneven
# pace, and a few high "yay"s under them. The unevenness comes from a fixed
# pseudo-random sequence, so the crowd claps the same way on every build.
source ./_common.sh
TOTAL=3.0
seed=20240611
rnd() { # next pseudo-random integer 0..$1-1 in REPLY
  seed=$(((seed * 1103515245 + 12345) % 2147483648))
  REPLY=$(((seed / 65536) % $1))
}

# Three hand shapes: smaller hands sound higher.
claps=()
for centre in 1100 1600 2300; do
  f="$SCRATCH/clap$centre.wav"
  gen "$f" synth 0.06 whitenoise bandpass $centre 0.9q fade q 0.001 0.06 0.055
  claps+=("$f")
done

for child in 1 2 3 4 5 6 7 8; do
  rnd 250
  t=$((REPLY + 10))  # ms: each child starts a little late
  rnd 170
  pace=$((150 + REPLY))  # and claps at a pace of its own
  while ((t < 2700)); do
    rnd 3
    hand=${claps[REPLY]}
    rnd 40
    place "$hand" "$(awk "BEGIN { print $t / 1000 }")" "0.$((REPLY + 45))"
    rnd 60
    t=$((t + pace + REPLY))
  done
done

cheer() { # START PITCH SPEED TEXT
  espeak-ng -v en-us+f4 -p "$2" -s "$3" -a 120 -w "$SCRATCH/voice.wav" "$4"
  sx "$SCRATCH/voice.wav" "${F[@]}" "$SCRATCH/cheer.wav" highpass 300 reverb 40
  place "$SCRATCH/cheer.wav" "$1" 0.35
}
cheer 0.15 99 150 "yaaay!"
cheer 0.35 85 170 "yay!"
cheer 0.6 92 160 "hooray!"
cheer 1.2 99 180 "yay!"

mix_layers "$SCRATCH/mix.wav"
sx "$SCRATCH/mix.wav" "${F[@]}" "$SCRATCH/crowd.wav" reverb 30 50 50 fade q 0.05 $TOTAL 0.9
finish "$SCRATCH/crowd.wav" -5
