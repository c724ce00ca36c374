# A toy diesel idling, looped by the game and pitched up with speed.
# Click-free loop: every part repeats a whole number of times in the loop (the body
# at 50/100 Hz, the firing pulses at 25 Hz, the lope at 2.5 Hz, the noise because it
# is itself one loop long). The loop is rendered three times through the filters and
# the middle copy kept, so the filters have settled and the end runs into the start.
source ./_common.sh
L=52920  # 1.2 s
gen "$SCRATCH/body.wav" \
  synth ${L}s sawtooth 50 \
  synth ${L}s sine mix 100 \
  synth ${L}s square mix 75 0 0 30
gen "$SCRATCH/grit.wav" synth ${L}s brownnoise
sx -m -v 1.0 "$SCRATCH/body.wav" -v 0.6 "$SCRATCH/grit.wav" "${F[@]}" "$SCRATCH/raw.wav"
sx "$SCRATCH/raw.wav" "${F[@]}" "$SCRATCH/idle.wav" \
  synth ${L}s exp amod 25 0 0 30 \
  synth ${L}s sine amod 2.5 60 \
  repeat 2 \
  lowpass 1300 highpass 70 equalizer 320 1q 5 \
  compand 0.004,0.08 -70,-70,-36,-24,0,-10 0 -90 \
  trim ${L}s ${L}s
finish "$SCRATCH/idle.wav" -6
