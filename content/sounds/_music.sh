# Instruments and the final mix for the music loops (sourced after _common.sh).
# Every voice is "VOICE NOTE SAMPLES OUT" and renders exactly SAMPLES samples, so the
# lines that seq_track strings together stay on the grid and the loop is exact.

# The last few milliseconds always fade, so a note cut by the next one never clicks.
_tail() { echo pad 0 4 trim 0 "${1}s" fade q 0 "${1}s" 0.006; }

# A plucked string: warm, round, friendly.
v_pluck() { gen "$3" synth "${2}s" pluck "$1" fade q 0.002 "${2}s" 0.03; }

# Frequency in Hz of a note name such as C5 or F#4 (equal temperament, A4 = 440).
hz() {
  awk -v n="$1" -v k="${2:-1}" 'BEGIN {
    split("9 11 0 2 4 5 7", base, " ")            # A B C D E F G
    s = base[index("ABCDEFG", substr(n, 1, 1))]
    rest = substr(n, 2)
    if (substr(rest, 1, 1) == "#") { s++; rest = substr(rest, 2) }
    else if (substr(rest, 1, 1) == "b") { s--; rest = substr(rest, 2) }
    printf "%.3f", k * 440 * 2 ^ ((12 * (rest + 1) + s - 69) / 12)
  }'
}

# A soft marimba: a sine that dies away, with a short mallet knock two octaves up.
v_marimba() {
  gen "$SCRATCH/m_body.wav" synth 0.45 sine "$1" fade q 0.003 0.45 0.44
  gen "$SCRATCH/m_knock.wav" synth 0.04 sine "$(hz "$1" 4)" fade q 0.001 0.04 0.039
  sx -m -v 1.0 "$SCRATCH/m_body.wav" -v 0.25 "$SCRATCH/m_knock.wav" "${F[@]}" "$3" $(_tail "$2")
}

# A round bass that stops a little before the next note, so the line bounces.
v_bass() {
  local on=$(($2 * 4 / 5))
  gen "$3" synth "${on}s" triangle "$1" lowpass 700 fade q 0.004 "${on}s" 0.05 $(_tail "$2")
}

v_kick() { gen "$3" synth 0.16 sine 130:48 fade q 0.001 0.16 0.15 $(_tail "$2"); }
v_snare() {
  gen "$SCRATCH/s_noise.wav" synth 0.12 pinknoise bandpass 2200 0.8q fade q 0.001 0.12 0.115
  gen "$SCRATCH/s_tone.wav" synth 0.05 sine 200 fade q 0.001 0.05 0.045
  sx -m -v 1.0 "$SCRATCH/s_noise.wav" -v 0.4 "$SCRATCH/s_tone.wav" "${F[@]}" "$3" $(_tail "$2")
}
v_shaker() { gen "$3" synth 0.05 whitenoise highpass 6500 fade q 0.012 0.05 0.035 $(_tail "$2"); }

# master OUT LINE VOLUME ...: mixes the lines and adds a little room. The room is
# rendered over two passes of the loop and the second kept, so the echo of the last
# bar is heard under the first one and the seam disappears.
master() {
  local out=$1
  shift
  local args=()
  while (($#)); do
    args+=(-v "$2" "$1")
    shift 2
  done
  sx -m "${args[@]}" "${F[@]}" "$SCRATCH/mix.wav"
  local len
  len=$(soxi -s "$SCRATCH/mix.wav")
  sx "$SCRATCH/mix.wav" "${F[@]}" "$SCRATCH/loop.wav" repeat 1 reverb 22 60 50 highpass 35 trim "${len}s" "${len}s"
  cp "$SCRATCH/loop.wav" "$out"
}
