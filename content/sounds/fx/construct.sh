# Building in progress: a friendly hammer, a ratchet wrench between the blows, and
# a small clang now and then, about two and a half seconds of busy work.
source ./_common.sh
TOTAL=2.5
gen "$SCRATCH/thud.wav" synth 0.09 sine 190:70 fade q 0.001 0.09 0.085
gen "$SCRATCH/knock.wav" synth 0.035 pinknoise bandpass 1400 1q fade q 0.0005 0.035 0.034
gen "$SCRATCH/ring.wav" synth 0.16 sine 2150 synth 0.16 sine mix 3420 fade l 0.001 0.16 0.159
sx -m -v 1.0 "$SCRATCH/thud.wav" -v 1.0 "$SCRATCH/knock.wav" -v 0.12 "$SCRATCH/ring.wav" "${F[@]}" "$SCRATCH/hammer.wav"
# One ratchet tooth, repeated: a tick every 30 ms.
gen "$SCRATCH/tooth.wav" synth 0.006 whitenoise bandpass 3000 2q fade q 0.0003 0.006 0.005 pad 0 0.024
sx "$SCRATCH/tooth.wav" "${F[@]}" "$SCRATCH/ratchet.wav" repeat 9
for t in 0.0 0.34 0.68; do place "$SCRATCH/hammer.wav" $t 1.0; done
place "$SCRATCH/ratchet.wav" 0.95 0.9
for t in 1.36 1.7; do place "$SCRATCH/hammer.wav" $t 1.0; done
place "$SCRATCH/ratchet.wav" 1.95 0.9
place "$SCRATCH/ring.wav" 2.28 0.3
place "$SCRATCH/hammer.wav" 2.28 0.9
mix_layers "$SCRATCH/mix.wav"
finish "$SCRATCH/mix.wav" -5
