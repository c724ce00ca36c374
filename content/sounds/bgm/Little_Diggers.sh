# "Little Diggers": a bouncy marimba march in G with an oom-pah bass, busier than the
# lobby tune, for the missions. 16 bars on a grid of sixteenths (about 127 bpm).
source ./_common.sh
source ./_music.sh
SLOT=5200
EXPECT_SLOTS=256

melody=(
  G4:2 B4:2 D5:2 B4:2 G4:4 D5:4   "|" E5:2 D5:2 C5:2 E5:2 G5:4 E5:4 "|" F#5:2 E5:2 D5:2 C5:2 B4:2 A4:2 F#4:4 "|" G4:4 B4:4 G4:8
  B4:2 B4:2 D5:4 B4:2 B4:2 D5:4   "|" C5:2 E5:2 G5:4 E5:2 C5:2 E5:4 "|" D5:4 F#5:4 A5:4 F#5:4             "|" G5:8 r:4 D5:4
  E5:2 G5:2 B5:4 G5:2 E5:2 B4:4   "|" C5:2 E5:2 G5:4 E5:2 C5:2 G4:4 "|" A4:2 D5:2 F#5:4 A5:4 F#5:4        "|" E5:4 D5:4 C5:4 A4:4
  B4:2 D5:2 G5:4 D5:2 B4:2 G4:4   "|" C5:2 E5:2 G5:4 A5:4 G5:4      "|" F#5:2 G5:2 A5:2 F#5:2 D5:4 C5:4 "|" B4:4 A4:4 G4:8
)
G=(G2:2 r:2 D3:2 r:2 G2:2 r:2 D3:2 B2:2) C=(C3:2 r:2 G2:2 r:2 C3:2 r:2 G2:2 E3:2)
D=(D3:2 r:2 A2:2 r:2 D3:2 r:2 A2:2 F#2:2) Em=(E2:2 r:2 B2:2 r:2 E2:2 r:2 B2:2 G2:2)
bass=("${G[@]}" "${C[@]}" "${D[@]}" "${G[@]}" "${G[@]}" "${C[@]}" "${D[@]}" "${G[@]}"
      "${Em[@]}" "${C[@]}" "${D[@]}" "${D[@]}" "${G[@]}" "${C[@]}" "${D[@]}" "${G[@]}")

seq_track "$SCRATCH/melody.wav" $SLOT v_marimba "${melody[@]}"
seq_track "$SCRATCH/bass.wav" $SLOT v_bass "${bass[@]}"
bars() { local i; for ((i = 1; i < $1; i++)); do printf '%s' "$2"; done; printf '%s' "$3"; }
drum_track "$SCRATCH/kick.wav" $SLOT v_kick "$(bars 16 x...x...x...x... x...x...x...x...)"
drum_track "$SCRATCH/snare.wav" $SLOT v_snare "$(bars 16 ....x.......x... ....x...x.x.xxxx)"
drum_track "$SCRATCH/shaker.wav" $SLOT v_shaker "$(bars 16 x.x.x.x.x.x.x.x. x.x.x.x.x.x.x.x.)"

master "$SCRATCH/song.wav" "$SCRATCH/melody.wav" 0.6 "$SCRATCH/bass.wav" 0.45 "$SCRATCH/kick.wav" 0.4 \
  "$SCRATCH/snare.wav" 0.12 "$SCRATCH/shaker.wav" 0.08
# Well under the voices and effects, which play over it at full volume.
finish "$SCRATCH/song.wav" -8
