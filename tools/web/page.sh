#!/usr/bin/env bash
# Writes the page folder from a linked web build: the game's files, the page, its
# script, the manifest, the icons and the service worker. The build is named by a hash
# of the game's files and the page's sources; the script and the game's files carry
# that name, the page names them, and the worker's cache is named by it, so a new
# build is new files and a new cache, never a mix with the old.
set -euo pipefail
build=$1 assets=$2 out=$3
src=$(cd "$(dirname "$0")" && pwd)
art=$src/../../content/art/portraits/Kopu.svg
mkdir -p "$out"
version=$(cat "$build"/kelvorigs.{js,wasm,data} "$src"/{index.html,page.js,sw.js,manifest.webmanifest} "$art" |
  sha256sum | cut -c1-16)
rm -f "$out"/kelvorigs.{js,wasm,data} "$out"/page.js "$out"/kelvorigs-*.js "$out"/kelvorigs-*.wasm "$out"/kelvorigs-*.data "$out"/page-*.js
for ext in js wasm data; do cp "$build/kelvorigs.$ext" "$out/kelvorigs-$version.$ext"; done
sed "s/@BUILD@/$version/g" "$src/page.js" > "$out/page-$version.js"
sed "s/@BUILD@/$version/g" "$src/index.html" > "$out/index.html"
cp "$src/manifest.webmanifest" "$out/"
for size in 192 512; do
  icon=$out/icon-$size.png
  if [ ! -f "$icon" ] || [ "$art" -nt "$icon" ]; then
    rsvg-convert -w "$size" -h "$size" --keep-aspect-ratio -b '#9fd8f5' -o "$icon" "$art"
  fi
done
files=(./ index.html "page-$version.js" "kelvorigs-$version.js" "kelvorigs-$version.wasm" "kelvorigs-$version.data"
  manifest.webmanifest icon-192.png icon-512.png)
list=$(printf '"%s",' "${files[@]}")
sed -e "s/@VERSION@/$version/" -e "s|@FILES@|${list%,}|" "$src/sw.js" > "$out/sw.js.tmp"
mv "$out/sw.js.tmp" "$out/sw.js"
echo "web: page $version in $out"
