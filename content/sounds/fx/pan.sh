# A pan or cymbal hit: a handful of out-of-tune partials (that is what makes metal
# sound like metal) over a hiss, dying away in about a second.
source ./_common.sh
len=1.3
parts=()
for p in "523 1.0" "1187 0.7" "1734 0.55" "2449 0.4" "3320 0.3" "4415 0.2"; do
  set -- $p
  gen "$SCRATCH/p$1.wav" synth $len sine "$1" fade l 0 $len $len
  parts+=(-v "$2" "$SCRATCH/p$1.wav")
done
gen "$SCRATCH/hiss.wav" synth $len whitenoise highpass 5000 fade l 0.001 $len $len
parts+=(-v 0.5 "$SCRATCH/hiss.wav")
sx -m "${parts[@]}" "${F[@]}" "$SCRATCH/pan.wav" fade q 0.001 $len 0.2
finish "$SCRATCH/pan.wav" -6
