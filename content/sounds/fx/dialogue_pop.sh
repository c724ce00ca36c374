# The speech bubble opening: a quick two-step "bu-bip" that says "someone is talking".
source ./_common.sh
gen "$SCRATCH/bu.wav" synth 0.07 sine 420/700 fade q 0.003 0.07 0.03
gen "$SCRATCH/bip.wav" synth 0.1 sine 780/1250 fade q 0.003 0.1 0.07
gen "$SCRATCH/shine.wav" synth 0.1 sine 1560/2500 fade q 0.003 0.1 0.08
sx -m -v 1.0 "$SCRATCH/bip.wav" -v 0.25 "$SCRATCH/shine.wav" "${F[@]}" "$SCRATCH/bip2.wav"
sx "$SCRATCH/bu.wav" "$SCRATCH/bip2.wav" "${F[@]}" "$SCRATCH/pop.wav"
finish "$SCRATCH/pop.wav" -6
