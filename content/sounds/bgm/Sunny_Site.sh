# "Sunny Site": an easy-going plucked tune in C over a walking bass, for the lobby
# and the building site. 16 bars on a grid of sixteenth notes (about 122 bpm).
source ./_common.sh
source ./_music.sh
SLOT=5400            # samples per sixteenth at 44.1 kHz
EXPECT_SLOTS=256     # 16 bars of 16

melody=(
  E5:4 G5:4 E5:2 D5:2 C5:4     "|" D5:4 G4:4 B4:4 D5:4       "|" C5:4 E5:4 A5:6 G5:2      "|" F5:4 E5:2 D5:2 C5:8
  E5:2 E5:2 G5:4 C6:4 G5:4     "|" A5:4 F5:4 A5:2 G5:2 F5:4  "|" G5:4 D5:4 E5:2 F5:2 G5:4 "|" D5:8 r:8
  C5:2 D5:2 E5:2 G5:2 E5:4 C5:4 "|" B4:2 C5:2 D5:2 G5:2 D5:4 B4:4 "|" A4:2 B4:2 C5:2 E5:2 A5:4 E5:4 "|" F5:4 A5:4 G5:4 F5:4
  E5:4 F5:4 A5:4 C6:4          "|" B5:4 A5:4 G5:4 D5:4       "|" E5:4 D5:4 C5:8           "|" r:8 G4:4 B4:4
)
C=(C3:4 G3:4 E3:4 G3:4) G=(G2:4 D3:4 B2:4 D3:4) Am=(A2:4 E3:4 C3:4 E3:4) Fm=(F2:4 C3:4 A2:4 C3:4)
bass=("${C[@]}" "${G[@]}" "${Am[@]}" "${Fm[@]}" "${C[@]}" "${Fm[@]}" "${G[@]}" "${G[@]}"
      "${C[@]}" "${G[@]}" "${Am[@]}" "${Fm[@]}" "${Fm[@]}" "${G[@]}" "${C[@]}" C3:4 G3:4 G2:4 B2:4)

seq_track "$SCRATCH/melody.wav" $SLOT v_pluck "${melody[@]}"
seq_track "$SCRATCH/bass.wav" $SLOT v_bass "${bass[@]}"
bars() { local i; for ((i = 1; i < $1; i++)); do printf '%s' "$2"; done; printf '%s' "$3"; }
drum_track "$SCRATCH/kick.wav" $SLOT v_kick "$(bars 16 x.......x....... x.......x.......)"
drum_track "$SCRATCH/snare.wav" $SLOT v_snare "$(bars 16 ....x.......x... ....x.......x.xx)"
drum_track "$SCRATCH/shaker.wav" $SLOT v_shaker "$(bars 16 ..x...x...x...x. ..x...x...x...x.)"

master "$SCRATCH/song.wav" "$SCRATCH/melody.wav" 0.55 "$SCRATCH/bass.wav" 0.5 "$SCRATCH/kick.wav" 0.5 \
  "$SCRATCH/snare.wav" 0.14 "$SCRATCH/shaker.wav" 0.1
# Well under the voices and effects, which play over it at full volume.
finish "$SCRATCH/song.wav" -8
