#!/usr/bin/env bash
# Writes the page folder from a linked web build: the game's files, the page, its
# script, the manifest, the icons and the service worker, whose cache is named by a
# hash of everything else, so a new build is a new cache.
set -euo pipefail
build=$1 assets=$2 out=$3
src=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
for f in kelvorigs.js kelvorigs.wasm kelvorigs.data; do cp "$build/$f" "$out/$f"; done
cp "$src/index.html" "$src/page.js" "$src/manifest.webmanifest" "$out/"
for size in 192 512; do
  icon=$out/icon-$size.png
  if [ ! -f "$icon" ] || [ "$src/../../content/art/portraits/Kopu.svg" -nt "$icon" ]; then
    rsvg-convert -w "$size" -h "$size" --keep-aspect-ratio -b '#9fd8f5' \
      -o "$icon" "$src/../../content/art/portraits/Kopu.svg"
  fi
done
files=(index.html page.js kelvorigs.js kelvorigs.wasm kelvorigs.data manifest.webmanifest icon-192.png icon-512.png)
version=$(cd "$out" && cat "${files[@]}" | sha256sum | cut -c1-16)
list=$(printf '"%s",' "./" "${files[@]}")
sed -e "s/@VERSION@/$version/" -e "s|@FILES@|${list%,}|" "$src/sw.js" > "$out/sw.js.tmp"
mv "$out/sw.js.tmp" "$out/sw.js"
echo "web: page $version in $out"
