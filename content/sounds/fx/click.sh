# Button click: a short woody "tock" rather than a hard digital tick, so a child who
# taps everything twenty times in a row is not punished for it.
source ./_common.sh
gen "$SCRATCH/tock.wav" synth 0.05 sine 1400:700 synth 0.05 sine mix 2900:1600 fade q 0.001 0.05 0.045
gen "$SCRATCH/tick.wav" synth 0.012 whitenoise bandpass 3500 1.2q fade q 0.0005 0.012 0.011 pad 0 0.038
sx -m -v 1.0 "$SCRATCH/tock.wav" -v 0.35 "$SCRATCH/tick.wav" "${F[@]}" "$SCRATCH/click.wav"
finish "$SCRATCH/click.wav" -6
