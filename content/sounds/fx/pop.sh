# Mission items popping in: a round, rising "bloop", low enough to stay soft.
source ./_common.sh
gen "$SCRATCH/body.wav" synth 0.11 sine 260/880 fade q 0.004 0.11 0.07
gen "$SCRATCH/air.wav" synth 0.11 sine 520/1760 fade q 0.004 0.11 0.09
sx -m -v 1.0 "$SCRATCH/body.wav" -v 0.2 "$SCRATCH/air.wav" "${F[@]}" "$SCRATCH/pop.wav" lowpass 3000
finish "$SCRATCH/pop.wav" -6
