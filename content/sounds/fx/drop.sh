# Something landing softly: a falling low thump with a little dust on top.
source ./_common.sh
gen "$SCRATCH/thump.wav" synth 0.32 sine 150:48 fade q 0.002 0.32 0.3
gen "$SCRATCH/dust.wav" synth 0.12 brownnoise lowpass 900 fade q 0.002 0.12 0.11 pad 0 0.2
sx -m -v 1.0 "$SCRATCH/thump.wav" -v 0.5 "$SCRATCH/dust.wav" "${F[@]}" "$SCRATCH/drop.wav" highpass 30
finish "$SCRATCH/drop.wav" -5
