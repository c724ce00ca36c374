#!/usr/bin/env bash
# Gathers what the page's data file holds: the assets without their raw pixel files
# (the PNGs stand in) and WAVs (the Ogg files stand in), and the font at the path the
# game looks for it. Copies only what changed and touches STAMP only then, so an
# unchanged tree does not link the page again.
set -euo pipefail
assets=$1 font=$2 stage=$3 stamp=$4
root=$stage/root
mkdir -p "$root/assets"
changed=0
want=$(mktemp)
trap 'rm -f "$want"' EXIT
while IFS= read -r -d '' f; do
  rel=${f#"$assets"/}
  printf '%s\n' "assets/$rel" >> "$want"
  dst=$root/assets/$rel
  if ! cmp -s "$f" "$dst" 2>/dev/null; then
    mkdir -p "$(dirname "$dst")"
    cp "$f" "$dst"
    changed=1
  fi
done < <(find "$assets" -type f ! -name '*.tex' ! -name '*.wav' ! -name '.*' -print0)
fontdst=$root${font}
printf '%s\n' "${font#/}" >> "$want"
if ! cmp -s "$font" "$fontdst" 2>/dev/null; then
  mkdir -p "$(dirname "$fontdst")"
  cp "$font" "$fontdst"
  changed=1
fi
# Files no longer in the assets leave the stage too.
while IFS= read -r -d '' f; do
  rel=${f#"$root"/}
  if ! grep -qxF -- "$rel" "$want"; then rm -f "$f"; changed=1; fi
done < <(find "$root" -type f -print0)
if [ "$changed" = 1 ] || [ ! -f "$stamp" ]; then touch "$stamp"; fi
