# A friendly toy-truck horn, "beep-beep": two short soft-square notes a third apart.
source ./_common.sh
gen "$SCRATCH/a.wav" synth 0.16 square 392 fade q 0.01 0.16 0.04
gen "$SCRATCH/b.wav" synth 0.16 square 494 fade q 0.01 0.16 0.04
sx -m "$SCRATCH/a.wav" "$SCRATCH/b.wav" "${F[@]}" "$SCRATCH/beep.wav"
gen "$SCRATCH/gap.wav" trim 0 0.06
sx "$SCRATCH/beep.wav" "$SCRATCH/gap.wav" "$SCRATCH/beep.wav" "${F[@]}" "$SCRATCH/honk.wav" lowpass 1800 lowpass 2400
finish "$SCRATCH/honk.wav" -6
